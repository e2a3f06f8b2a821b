// The input editor's widgets: the graph with its bypass switch and dB labels, the equaliser
// columns 82 pixels apart, the channel buttons and, beside the graph, the level, the input
// delay and the test generator.
#include "EditorBuild.h"
#include "GraphEditing.h"
#include "Input.h"
#include "Out.h"

#include <QVBoxLayout>

namespace amp {

namespace {

// Width of the level, delay and generator fields; buildEqualiser resizes the band fields to 78.
constexpr int kFieldWidth = 64;
// The side panel starts 10 pixels right of the graph, which itself sits at x = 8.
constexpr int kSideX = 8 + ResponseGraph::kWidth + 10;
using namespace build;

} // namespace

QLineEdit* TFormampli::numberField(const QString& name, InFieldRef field, QWidget* parent) {
    // Each number field commits on Return: the lambda captures the field and its InFieldRef, so
    // fieldEntered knows which value the text is for.
    auto* e = named(new QLineEdit(parent), name);
    e->setFixedSize(kFieldWidth, kRowHeight + 2);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(e, &QLineEdit::returnPressed, this, [this, e, field] { fieldEntered(e, field); });
    return e;
}

void TFormampli::buildWindow() {
    PaintBox1 = new ResponseGraphView(this);
    PaintBox1->move(8, 8);
    for (int n = 0; n < 8; ++n) {
        // Eight labels from +18 to -24 dB, 6 dB and 44 pixels apart; the 0 dB label (n = 3) spans
        // y 144..162 on the graph, centred at 153, next to the axis's 154. Positive values get a
        // plus sign, 0 none.
        const int db = 18 - 6 * n;
        auto* l = named(new QLabel(PaintBox1), QStringLiteral("etiqdb%1").arg(n));
        l->setText((db > 0 ? QStringLiteral("+") : QString()) + QString::number(db));
        l->setGeometry(0, 12 + 44 * n, 20, 18);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = l->font();
        f.setPixelSize(10);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        etiqdb[std::size_t(n)] = l;
    }
    SwitchPEQ = switchBox(QStringLiteral("SwitchPEQ"), QStringLiteral("Bypass"), PaintBox1);
    QPalette onGraph = SwitchPEQ->palette(); // white text on the black graph
    onGraph.setColor(QPalette::WindowText, Qt::white);
    SwitchPEQ->setPalette(onGraph);
    // 90 pixels in from the graph's right edge, near its top.
    SwitchPEQ->move(ResponseGraph::kWidth - 90, 6);
    connect(SwitchPEQ, &QCheckBox::clicked, this, &TFormampli::SwitchPEQClick);
    LabelscaleX =
        named(new QLabel(QStringLiteral("Frequency (Hz)"), this), QStringLiteral("LabelscaleX"));
    // Right-aligned under the graph's bottom-right corner.
    LabelscaleX->setGeometry(8 + ResponseGraph::kWidth - 160, 8 + ResponseGraph::kHeight, 160, 16);
    LabelscaleX->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    buildEqualiser();
    QWidget* side = buildSidePanel();
    // Fills the space right of the graph, leaving 6 pixels at the window's right edge and 4 at the
    // top and bottom.
    side->setGeometry(kSideX, 4, kWidth - kSideX - 6, kHeight - 8);

    GraphEditing::Hooks hooks;
    // The target is read at each call, so the handles follow the selected input; inputs have no
    // crossover, so none is shown.
    hooks.target = [this] { return EqTarget{EqSide::Input, input()}; };
    hooks.showCrossover = [] { return false; };
    // During a drag only the band's column and the graph are redrawn; the full refresh waits for
    // the finished hook.
    hooks.redraw = [this](HandleId id) { dragRedraw(id); };
    hooks.finished = [this] { InputRefresh(); };
    graphEditing_ = new GraphEditing(registry_, link_, device_.history(), *PaintBox1, hooks, this);
    // The history keys call the same undoStep as the buttons, passing true for redo.
    new HistoryKeys(this, [this](bool redo) { device_.undoStep(redo); });
}

void TFormampli::buildEqualiser() {
    constexpr int kTop = 386;
    constexpr int kRowStep = 30;
    constexpr int kFirstColumn = 52;
    // Row captions in the order the rows are placed: type, then gain, frequency and Q.
    const QString captions[] = {QStringLiteral("Type:"), QStringLiteral("Gain:"),
                                QStringLiteral("Frec:"), QStringLiteral("Q:")};
    for (int r = 0; r < 4; ++r)
        caption(captions[r], this)->setGeometry(0, kTop + kRowStep * r, kFirstColumn - 6, 24);
    for (int i = 0; i < kEqBands; ++i) {
        const std::size_t n = std::size_t(i);
        // Two-digit suffixes: band 3 gives eqcombo03, eqeditg03 and so on.
        const QString nn = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        // Columns use TFormDevice's step, so band i here lines up with the bandNumber label placed
        // from the same formula below.
        const int x = kFirstColumn + TFormDevice::kColumnStep * i;
        eqcombo[n] = selector(QStringLiteral("eqcombo") + nn, this);
        addItems(eqcombo[n], kBandTypeTexts);
        eqcombo[n]->setMaxVisibleItems(9);
        // Click focus only, so tabbing through the number fields skips the type selectors.
        eqcombo[n]->setFocusPolicy(Qt::ClickFocus);
        eqcombo[n]->setGeometry(x, kTop, 78, 24);
        fitWidestItem(eqcombo[n]);
        connect(eqcombo[n], &ClosingCombo::closed, this, [this, i] { eqcomboClosePopup(i); });
        eqeditg[n] = numberField(QStringLiteral("eqeditg") + nn, {InField::BandGain, i}, this);
        eqeditfrec[n] =
            numberField(QStringLiteral("eqeditfrec") + nn, {InField::BandFrequency, i}, this);
        eqeditq[n] = numberField(QStringLiteral("eqeditq") + nn, {InField::BandQ, i}, this);
        const std::array<QLineEdit*, 3> rows{eqeditg[n], eqeditfrec[n], eqeditq[n]};
        // The fields are resized to the combo's 78 x 24, overriding numberField's size, and
        // stacked under it in caption order; Tag holds the band index.
        for (std::size_t r = 0; r < rows.size(); ++r) {
            rows[r]->setFixedSize(78, 24);
            rows[r]->move(x, kTop + kRowStep * int(r + 1));
            rows[r]->setProperty("Tag", i);
        }
        eqcombo[n]->setProperty("Tag", i);
    }
    for (int i = 0; i < kEqBands; ++i)
        eqnum[std::size_t(i)] =
            bandNumber(i, QPoint(kFirstColumn + TFormDevice::kColumnStep * i, kTop), this);
    Bcopyeq = named(new QPushButton(QStringLiteral("Copy EQ"), this), QStringLiteral("Bcopyeq"));
    // The button row sits below the four rows: 386 + 4 x 30 + 4 = 510.
    Bcopyeq->setGeometry(kFirstColumn, kTop + 4 * kRowStep + 4, 100, 28);
    Bpasteeq = named(new QPushButton(QStringLiteral("Paste EQ"), this), QStringLiteral("Bpasteeq"));
    Bpasteeq->setGeometry(kFirstColumn + 110, kTop + 4 * kRowStep + 4, 100, 28);
    connect(Bcopyeq, &QPushButton::clicked, this, &TFormampli::BcopyeqClick);
    connect(Bpasteeq, &QPushButton::clicked, this, &TFormampli::BpasteeqClick);
    const HistoryControls history =
        historyControls(QPoint(kFirstColumn + 240, kTop + 4 * kRowStep + 4), this);
    Bundo = history.undo;
    Bredo = history.redo;
    LabHistory = history.notice;
    connect(Bundo, &QPushButton::clicked, this, [this] { device_.undoStep(false); });
    connect(Bredo, &QPushButton::clicked, this, [this] { device_.undoStep(true); });
}

QWidget* TFormampli::buildSidePanel() {
    auto* side = new QWidget(this);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    const QString names[] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                             QStringLiteral("D")};
    // Object names count from 1 (SBChan1..SBChan4), while Tag and the click carry the 0-based
    // channel.
    for (int c = 0; c < kChannels; ++c) {
        const std::size_t n = std::size_t(c);
        auto* row = new QHBoxLayout;
        auto* b = named(new QPushButton(QStringLiteral("INPUT ") + names[c], side),
                        QStringLiteral("SBChan%1").arg(c + 1));
        b->setCheckable(true);
        // Checkable auto-exclusive buttons under the same parent keep one input checked at a time.
        b->setAutoExclusive(true);
        b->setProperty("Tag", c);
        b->setFixedSize(110, 30);
        SBChan[n] = b;
        CSBChan[n] = named(new ChannelMarker(side), QStringLiteral("CSBChan%1").arg(c + 1));
        // A model with fewer inputs hides the buttons it lacks; the groups below stay put.
        for (QWidget* w : std::initializer_list<QWidget*>{b, CSBChan[n]}) {
            QSizePolicy policy = w->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            w->setSizePolicy(policy);
        }
        row->addWidget(b);
        row->addWidget(CSBChan[n]);
        row->addStretch(1);
        column->addLayout(row);
        connect(b, &QPushButton::clicked, this, [this, c] { SBChanClick(c); });
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        // A right-click opens the device window's channel menu for input c at the clicked screen
        // position.
        connect(b, &QPushButton::customContextMenuRequested, this, [this, b, c](const QPoint& at) {
            device_.popupChannelMenu(c, b->mapToGlobal(at));
        });
    }
    // The first input starts selected, matching input_ = 0 before the first refresh.
    SBChan[0]->setChecked(true);
    CSBChan[0]->setOpaque(true);

    QGroupBox* level = group(QStringLiteral("LEVEL"), side);
    auto* levelRow = new QHBoxLayout(level);
    levelRow->setContentsMargins(6, 4, 6, 4);
    MaskEditlevel = numberField(QStringLiteral("MaskEditlevel"), {InField::Level}, level);
    MaskEditlevel->setToolTip(QStringLiteral("-70 to +12dB"));
    levelRow->addWidget(MaskEditlevel);
    levelRow->addWidget(unit(QStringLiteral("dB"), level));
    levelRow->addStretch(1);
    plainContents(level);
    column->addWidget(level);

    QGroupBox* delay = group(QStringLiteral("        INPUT DELAY"), side);
    auto* delayGrid = new QGridLayout(delay);
    delayGrid->setContentsMargins(6, 4, 6, 4);
    Editdelayin = numberField(QStringLiteral("Editdelayin"), {InField::Delay}, delay);
    Editdelayin->setToolTip(QStringLiteral("Max: 247mSec."));
    Combodelayin = selector(QStringLiteral("Combodelayin"), delay);
    addItems(Combodelayin, kDelayUnitTexts);
    // The selector opens at the window's current unit; this relies on DelayUnit's values being
    // indexes into kDelayUnitTexts.
    Combodelayin->setCurrentIndex(static_cast<int>(delayUnit_));
    delayGrid->addWidget(Editdelayin, 0, 0);
    delayGrid->addWidget(Combodelayin, 1, 0, 1, 2);
    plainContents(delay);
    column->addWidget(delay);
    connect(Combodelayin, &ClosingCombo::closed, this, &TFormampli::CombodelayinClosePopup);

    QGroupBox* generator = group(QStringLiteral("TEST GENERATOR"), side);
    auto* grid = new QGridLayout(generator);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(3);
    CheckNoise = switchBox(QStringLiteral("CheckNoise"), QStringLiteral("Test Signal"), generator);
    ComboNoise = selector(QStringLiteral("ComboNoise"), generator);
    for (const QString& item :
         {QStringLiteral("Pink Noise"), QStringLiteral("White Noise"), QStringLiteral("Sinewave")})
        ComboNoise->addItem(item);
    // Start-up texts only; showGenerator replaces them from the shared settings at every input
    // refresh.
    EditSine = named(new QLineEdit(QStringLiteral("1000"), generator), QStringLiteral("EditSine"));
    EditLevelNoise =
        named(new QLineEdit(QStringLiteral("-20.0"), generator), QStringLiteral("EditLevelNoise"));
    for (QLineEdit* e : {EditSine, EditLevelNoise}) {
        e->setFixedSize(kFieldWidth, kRowHeight + 2);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The switch and the signal list span both columns; each text field has its unit beside it.
    grid->addWidget(CheckNoise, 0, 0, 1, 2);
    grid->addWidget(ComboNoise, 1, 0, 1, 2);
    grid->addWidget(EditSine, 2, 0);
    grid->addWidget(unit(QStringLiteral("Hz"), generator), 2, 1);
    grid->addWidget(EditLevelNoise, 3, 0);
    grid->addWidget(unit(QStringLiteral("dB"), generator), 3, 1);
    plainContents(generator);
    column->addWidget(generator);
    column->addStretch(1);
    // The generator controls send on a click, on closing the list and on Return; each path ends in
    // sendGeneratorFromControls.
    connect(CheckNoise, &QCheckBox::clicked, this, &TFormampli::CheckNoiseClick);
    connect(ComboNoise, &ClosingCombo::closed, this, &TFormampli::ComboNoiseClosePopup);
    connect(EditSine, &QLineEdit::returnPressed, this, &TFormampli::EditSineKeyDown);
    connect(EditLevelNoise, &QLineEdit::returnPressed, this, &TFormampli::EditLevelNoiseKeyDown);
    return side;
}

} // namespace amp
