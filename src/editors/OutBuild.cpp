// The output editor's widgets: the graph with its switches, the equaliser columns made from
// their hidden templates, the crossover, output and dynamic-EQ groups, the channel buttons and
// the lock cover. Each named component is a widget with that objectName.
#include "EditorBuild.h"
#include "GraphEditing.h"
#include "GraphHandles.h"
#include "Out.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace amp {

namespace {

// Width of the strip on the left that holds the channel buttons; the editing area and the lock
// cover start at this x, so with kWidth 1335 they are 1207 px wide.
constexpr int kChannelColumn = 128; // the channel buttons' strip; the editing area follows
// Fixed width of every field numberField makes and of the read-only power field.
constexpr int kFieldWidth = 64;
using namespace build;

} // namespace

// Makes a right-aligned number field of fixed size. Its Enter key reports the OutFieldRef captured
// here at build time to fieldEntered, and that ref is how the window knows which record value the
// field edits.
QLineEdit* TFormDevice::numberField(const QString& name, OutFieldRef field, QWidget* parent) {
    auto* e = named(new QLineEdit(parent), name);
    e->setFixedSize(kFieldWidth, kRowHeight + 2);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Only returnPressed is connected, so leaving a field without pressing Enter stores nothing.
    connect(e, &QLineEdit::returnPressed, this, [this, e, field] { fieldEntered(e, field); });
    return e;
}

// Builds in a fixed order: the graph and equaliser come first so PaintBox1 and SwitchShowCross
// exist before the graph-editing hooks use them. Then come the right-hand groups and the channel
// buttons, and last the cover, which copies the edit area's finished geometry.
void TFormDevice::buildWindow() {
    editArea_ = named(new QWidget(this), QStringLiteral("PanelEdit"));
    editArea_->setGeometry(kChannelColumn, 0, kWidth - kChannelColumn, kHeight);
    buildGraph(editArea_);
    buildEqualiser(editArea_);

    auto* right = new QWidget(editArea_);
    // The right-hand column starts 714 px into the edit area and reaches to 4 px from its right
    // edge: 1335 - 128 - 714 - 4 = 489 px wide and 588 px high.
    right->setGeometry(714, 2, kWidth - kChannelColumn - 714 - 4, kHeight - 4);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The three groups are made without a parent; adding them to this layout makes right their
    // parent.
    column->addWidget(buildCrossover());
    column->addWidget(buildOutput());
    column->addWidget(buildDynamicEq());
    column->addStretch(1);

    buildChannelButtons();

    Tapa =
        named(new LockCover(QStringLiteral("This Preset is locked"), this), QStringLiteral("Tapa"));
    // The cover spans only the edit area, so the channel buttons in the left strip stay usable on
    // a locked preset.
    Tapa->setGeometry(editArea_->geometry());
    Tapa->hide();

    GraphEditing::Hooks hooks;
    // The hooks are evaluated at each call, so the target is whichever output is selected when a
    // handle is dragged, not the output at build time.
    hooks.target = [this] { return EqTarget{EqSide::Output, output_}; };
    hooks.showCrossover = [this] { return SwitchShowCross->isChecked(); };
    hooks.redraw = [this](HandleId id) { dragRedraw(id); };
    // When a drag ends the whole window is redrawn, not just the handle's fields that dragRedraw
    // updated on each move.
    hooks.finished = [this] { FormRefresh(); };
    // GraphEditing gets this window's history, so graph drags are recorded in the same history as
    // field entries.
    graphEditing_ = new GraphEditing(registry_, link_, history_, *PaintBox1, hooks, this);
    // Under the cover of a locked preset the window takes no change, keys included.
    new HistoryKeys(this, [this](bool redo) {
        if (editArea_->isEnabled()) undoStep(redo);
    });
}

// Places the response graph at (8, 8) in the edit area, puts its dB scale in child labels of the
// graph, and sets the row of view switches below it.
void TFormDevice::buildGraph(QWidget* area) {
    PaintBox1 = new ResponseGraphView(area);
    PaintBox1->move(8, 8);
    // The dB scale beside the curves: +18 at the top, -24 at the bottom, 6 dB apart.
    for (int n = 0; n < 8; ++n) {
        // n runs from 0 to 7: n = 0 gives 18 and the text +18, n = 3 gives 0 with no sign, and n =
        // 7 gives -24, whose minus comes from QString::number.
        const int db = 18 - 6 * n;
        auto* l = named(new QLabel(PaintBox1), QStringLiteral("etiqdb%1").arg(n));
        l->setText((db > 0 ? QStringLiteral("+") : QString()) + QString::number(db));
        // Labels lie 44 px apart from y = 12, so the last one sits at y = 320 inside the graph.
        l->setGeometry(0, 12 + 44 * n, 20, 18);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = l->font();
        f.setPixelSize(10);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        etiqdb[std::size_t(n)] = l;
    }
    // The switch row starts 4 px below the graph's bottom edge, taking the graph's height from
    // ResponseGraph::kHeight.
    const int y = 8 + ResponseGraph::kHeight + 4;
    SwitchAll = switchBox(QStringLiteral("SwitchAll"), QStringLiteral("Show All Channels"), area);
    SwitchAll->setGeometry(8, y, 150, kRowHeight);
    SwitchShowCross =
        switchBox(QStringLiteral("SwitchShowCross"), QStringLiteral("Show Crossover"), area);
    SwitchShowCross->setGeometry(170, y, 140, kRowHeight);
    // Show Crossover starts on, and the showCrossover hook reads this box on every call.
    SwitchShowCross->setChecked(true);
    SwitchPEQ = switchBox(QStringLiteral("SwitchPEQ"), QStringLiteral("Bypass"), area);
    SwitchPEQ->setGeometry(320, y, 100, kRowHeight);
    LabelscaleX =
        named(new QLabel(QStringLiteral("Frequency (Hz)"), area), QStringLiteral("LabelscaleX"));
    // The axis caption is 160 px wide and its right edge lines up with the graph's right edge.
    LabelscaleX->setGeometry(8 + ResponseGraph::kWidth - 160, y, 160, kRowHeight);
    LabelscaleX->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Show All and Show Crossover only change what is drawn, so they go straight to FormRefresh;
    // Bypass changes the record and goes through its own handler.
    connect(SwitchAll, &QCheckBox::clicked, this, &TFormDevice::FormRefresh);
    connect(SwitchShowCross, &QCheckBox::clicked, this, &TFormDevice::FormRefresh);
    connect(SwitchPEQ, &QCheckBox::clicked, this, &TFormDevice::SwitchPEQClick);
}

// Lays out the parametric equaliser as kEqBands columns of type, gain, frequency and Q under the
// graph, each column a copy of the hidden template column moved kColumnStep to the right. The
// copy, paste and history buttons follow below.
void TFormDevice::buildEqualiser(QWidget* area) {
    // Rows sit 30 px apart from y = 398: type at 398, gain at 428, frequency at 458 and Q at 488.
    constexpr int kTop = 398;
    constexpr int kRowStep = 30;
    constexpr int kFirstColumn = 52;
    const QString captions[] = {QStringLiteral("Type:"), QStringLiteral("Gain:"),
                                QStringLiteral("Frec:"), QStringLiteral("Q:")};
    for (int r = 0; r < 4; ++r)
        caption(captions[r], area)->setGeometry(0, kTop + kRowStep * r, kFirstColumn - 6, 24);

    // The templates: hidden, each column is placed at its template moved right.
    eqcombobase = selector(QStringLiteral("eqcombobase"), area);
    eqcombobase->setGeometry(kFirstColumn, kTop, 78, 24);
    editgbase = named(new QLineEdit(area), QStringLiteral("editgbase"));
    editgbase->setGeometry(kFirstColumn, kTop + kRowStep, 78, 24);
    editfrecbase = named(new QLineEdit(area), QStringLiteral("editfrecbase"));
    editfrecbase->setGeometry(kFirstColumn, kTop + 2 * kRowStep, 78, 24);
    editqbase = named(new QLineEdit(area), QStringLiteral("editqbase"));
    editqbase->setGeometry(kFirstColumn, kTop + 3 * kRowStep, 78, 24);
    // The templates give only position and size; they are hidden and nothing is connected to them.
    for (QWidget* t :
         std::initializer_list<QWidget*>{eqcombobase, editgbase, editfrecbase, editqbase})
        t->hide();

    for (int i = 0; i < kEqBands; ++i) {
        const std::size_t n = std::size_t(i);
        // Band numbers are zero-padded to two digits, so band 3 gives eqeditfrec03, eqeditq03,
        // eqeditg03 and eqcombo03.
        const QString nn = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        // Column i sits kColumnStep * i to the right of its template: band 3 lies at x = 52 + 246
        // = 298.
        const QPoint shift(kColumnStep * i, 0);
        // Copies the template's rectangle moved by shift and tags the widget with its band index
        // in the Tag property. Only line edits get alignment and a starting text; the combo gets
        // none.
        const auto place = [&](QWidget* w, const QWidget* base, const QString& text) {
            w->setGeometry(QRect(base->geometry().topLeft() + shift, base->size()));
            w->setProperty("Tag", i);
            if (auto* e = qobject_cast<QLineEdit*>(w)) {
                e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                e->setText(text);
            }
        };
        // Each band field carries its band index in its OutFieldRef, so Enter in column i edits
        // band i of the selected output.
        eqeditfrec[n] =
            numberField(QStringLiteral("eqeditfrec") + nn, {OutField::BandFrequency, i}, area);
        place(eqeditfrec[n], editfrecbase, QStringLiteral("1000"));
        eqeditq[n] = numberField(QStringLiteral("eqeditq") + nn, {OutField::BandQ, i}, area);
        place(eqeditq[n], editqbase, QStringLiteral("0,707"));
        eqeditg[n] = numberField(QStringLiteral("eqeditg") + nn, {OutField::BandGain, i}, area);
        place(eqeditg[n], editgbase, QStringLiteral("0.0"));
        eqcombo[n] = selector(QStringLiteral("eqcombo") + nn, area);
        addItems(eqcombo[n], kBandTypeTexts);
        eqcombo[n]->setMaxVisibleItems(9);
        eqcombo[n]->setCurrentIndex(0);
        eqcombo[n]->setFocusPolicy(Qt::ClickFocus); // not a tab stop
        place(eqcombo[n], eqcombobase, QString());
        fitWidestItem(eqcombo[n]);
        // The type is handed over only when the list closes, and the captured i tells
        // eqcomboClosePopup which band it belongs to.
        connect(eqcombo[n], &ClosingCombo::closed, this, [this, i] { eqcomboClosePopup(i); });
    }

    // The number labels take each column's x at the type row's y.
    for (int i = 0; i < kEqBands; ++i)
        eqnum[std::size_t(i)] = bandNumber(i, QPoint(kFirstColumn + kColumnStep * i, kTop), area);

    Bcopyeq = named(new QPushButton(QStringLiteral("Copy EQ"), area), QStringLiteral("Bcopyeq"));
    // The button row lies 6 px below a fifth row's slot, at y = 398 + 120 + 6 = 524; Paste sits
    // 110 px right of Copy and the history controls 240 px right of it.
    Bcopyeq->setGeometry(kFirstColumn, kTop + 4 * kRowStep + 6, 100, 28);
    Bpasteeq = named(new QPushButton(QStringLiteral("Paste EQ"), area), QStringLiteral("Bpasteeq"));
    Bpasteeq->setGeometry(kFirstColumn + 110, kTop + 4 * kRowStep + 6, 100, 28);
    connect(Bcopyeq, &QPushButton::clicked, this, &TFormDevice::BcopyeqClick);
    connect(Bpasteeq, &QPushButton::clicked, this, &TFormDevice::BpasteeqClick);
    const HistoryControls history =
        historyControls(QPoint(kFirstColumn + 240, kTop + 4 * kRowStep + 6), area);
    Bundo = history.undo;
    Bredo = history.redo;
    LabHistory = history.notice;
    connect(Bundo, &QPushButton::clicked, this, &TFormDevice::BundoClick);
    connect(Bredo, &QPushButton::clicked, this, &TFormDevice::BredoClick);
}

// Builds the crossover group from a high-pass and a low-pass sub-group made by the same lambda;
// the outer box has no parent until buildWindow adds it to the right-hand column.
QWidget* TFormDevice::buildCrossover() {
    QGroupBox* box = group(QStringLiteral("CROSSOVER"), nullptr);
    box->setObjectName(QStringLiteral("GroupCrossover"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(6, 4, 6, 6);
    // The tag HP or LP gives the object names SwitchHP, ComboHPtype, ComboHPslope and EditHPfrec
    // or their LP forms, matching the members they are stored in.
    const auto filter = [&](CrossoverFilter f) {
        const bool hp = f == CrossoverFilter::HighPass;
        const QString tag = hp ? QStringLiteral("HP") : QStringLiteral("LP");
        QGroupBox* g =
            group(hp ? QStringLiteral("HIGH PASS FILTER") : QStringLiteral("LOW PASS FILTER"), box);
        auto* grid = new QGridLayout(g);
        grid->setContentsMargins(6, 4, 6, 4);
        grid->setVerticalSpacing(3);
        QCheckBox* on = switchBox(QStringLiteral("Switch") + tag, QStringLiteral("On"), g);
        ClosingCombo* type = selector(QStringLiteral("Combo%1type").arg(tag), g);
        addItems(type, kFilterTypeTexts);
        ClosingCombo* slope = selector(QStringLiteral("Combo%1slope").arg(tag), g);
        addItems(slope, kFilterSlopeTexts);
        QLineEdit* frequency =
            numberField(QStringLiteral("Edit%1frec").arg(tag),
                        {hp ? OutField::HighPassFrequency : OutField::LowPassFrequency}, g);
        grid->addWidget(on, 0, 0);
        grid->addWidget(frequency, 0, 1, Qt::AlignRight);
        grid->addWidget(unit(QStringLiteral("Hz"), g), 0, 2);
        grid->addWidget(type, 1, 0);
        grid->addWidget(slope, 1, 1, 1, 2);
        plainContents(g);
        // Each connection captures its filter, so both sub-groups share the same slots; the bool
        // tells ComboCrossoverClosePopup whether the slope list (true) or the type list (false)
        // closed.
        connect(on, &QCheckBox::clicked, this, [this, f] { SwitchCrossoverClick(f); });
        connect(type, &ClosingCombo::closed, this,
                [this, f] { ComboCrossoverClosePopup(f, false); });
        connect(slope, &ClosingCombo::closed, this,
                [this, f] { ComboCrossoverClosePopup(f, true); });
        (hp ? SwitchHP : SwitchLP) = on;
        (hp ? ComboHPtype : ComboLPtype) = type;
        (hp ? ComboHPslope : ComboLPslope) = slope;
        (hp ? EditHPfrec : EditLPfrec) = frequency;
        row->addWidget(g);
    };
    filter(CrossoverFilter::HighPass);
    filter(CrossoverFilter::LowPass);
    return box;
}

// Builds the output group: a limiter grid on the left and, beside it, a column of level, the
// polarity switch and time align.
QWidget* TFormDevice::buildOutput() {
    QGroupBox* box = group(QStringLiteral("OUTPUT"), nullptr);
    box->setObjectName(QStringLiteral("GroupOutput"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(6, 4, 6, 6);

    QGroupBox* limiter = group(QStringLiteral("LIMITER"), box);
    auto* grid = new QGridLayout(limiter);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(3);
    SwitchLimiter = switchBox(QStringLiteral("SwitchLimiter"), QStringLiteral("On"), limiter);
    ComboZ = selector(QStringLiteral("ComboZ"), limiter);
    addItems(ComboZ, kImpedanceTexts);
    MaskEdittreshold =
        numberField(QStringLiteral("MaskEdittreshold"), {OutField::Threshold}, limiter);
    // Power is read-only and takes no focus; it is not made by numberField, so it has no Enter
    // handler and is only filled from the view.
    EditPower = named(new QLineEdit(limiter), QStringLiteral("EditPower"));
    EditPower->setReadOnly(true);
    EditPower->setFocusPolicy(Qt::NoFocus);
    EditPower->setFixedSize(kFieldWidth, kRowHeight + 2);
    EditPower->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Editattack = numberField(QStringLiteral("Editattack"), {OutField::Attack}, limiter);
    Editrelease = numberField(QStringLiteral("Editrelease"), {OutField::Release}, limiter);
    grid->addWidget(SwitchLimiter, 0, 0, 1, 2);
    grid->addWidget(caption(QStringLiteral("Impedance"), limiter), 1, 0);
    grid->addWidget(ComboZ, 1, 1, 1, 2);
    // Each row holds a caption, a field and a unit; the loop puts them in grid rows 2 to 5, below
    // the switch in row 0 and impedance in row 1.
    const std::array<std::tuple<QString, QWidget*, QString>, 4> rows{{
        {QStringLiteral("Threshold"), MaskEdittreshold, QStringLiteral("dBu")},
        {QStringLiteral("Power"), EditPower, QStringLiteral("W")},
        {QStringLiteral("Attack"), Editattack, QStringLiteral("mS")},
        {QStringLiteral("Release"), Editrelease, QStringLiteral("mS")},
    }};
    for (int r = 0; r < 4; ++r) {
        const auto& [text, field, unitText] = rows[std::size_t(r)];
        grid->addWidget(caption(text, limiter), r + 2, 0);
        grid->addWidget(field, r + 2, 1);
        grid->addWidget(unit(unitText, limiter), r + 2, 2);
    }
    plainContents(limiter);
    row->addWidget(limiter);

    auto* side = new QVBoxLayout;
    side->setSpacing(4);
    QGroupBox* level = group(QStringLiteral("LEVEL"), box);
    auto* levelRow = new QHBoxLayout(level);
    levelRow->setContentsMargins(6, 4, 6, 4);
    MaskEditlevel = numberField(QStringLiteral("MaskEditlevel"), {OutField::Level}, level);
    MaskEditlevel->setToolTip(QStringLiteral("-70 to +12dB"));
    levelRow->addWidget(MaskEditlevel);
    levelRow->addWidget(unit(QStringLiteral("dB"), level));
    levelRow->addStretch(1);
    plainContents(level);
    side->addWidget(level);
    SwitchFase = switchBox(QStringLiteral("SwitchFase"), QStringLiteral("PHASE INVERT"), box);
    side->addWidget(SwitchFase);
    QGroupBox* align = group(QStringLiteral("TIME ALIGN"), box);
    auto* alignRow = new QHBoxLayout(align);
    alignRow->setContentsMargins(6, 4, 6, 4);
    MaskEditdelay = numberField(QStringLiteral("MaskEditdelay"), {OutField::Delay}, align);
    Combodelay = selector(QStringLiteral("Combodelay"), align);
    addItems(Combodelay, kDelayUnitTexts);
    // The list starts at the window's delay unit, using the enum's value as the index, so
    // kDelayUnitTexts must follow DelayUnit's order.
    Combodelay->setCurrentIndex(static_cast<int>(delayUnit_));
    alignRow->addWidget(MaskEditdelay);
    alignRow->addWidget(Combodelay);
    plainContents(align);
    side->addWidget(align);
    side->addStretch(1);
    row->addLayout(side);
    plainContents(box);

    connect(SwitchLimiter, &QCheckBox::clicked, this, &TFormDevice::SwitchLimiterClick);
    connect(ComboZ, &ClosingCombo::closed, this, &TFormDevice::ComboZClosePopup);
    connect(SwitchFase, &QCheckBox::clicked, this, &TFormDevice::SwitchFaseClick);
    connect(Combodelay, &ClosingCombo::closed, this, &TFormDevice::CombodelayClosePopup);
    return box;
}

// Builds the dynamic equaliser as a bypass switch over one group per dynamic band, named from EQ 1
// upward, each group a grid of six captioned fields with units.
QWidget* TFormDevice::buildDynamicEq() {
    QGroupBox* box = group(QStringLiteral("DYNAMIC EQ"), nullptr);
    box->setObjectName(QStringLiteral("GroupDynEq"));
    auto* whole = new QVBoxLayout(box);
    whole->setContentsMargins(6, 4, 6, 6);
    whole->setSpacing(2);
    SwitchDynEqByp = switchBox(QStringLiteral("SwitchDynEqByp"), QStringLiteral("Bypass"), box);
    whole->addWidget(SwitchDynEqByp);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    struct Kind {
        OutField field;
        const char* suffix;
        QString caption, unit, initial;
    };
    // The kinds follow the order f, q, ht, hl, lt, ll, the same as Editdyn's second index; the
    // suffix gives names such as Editdyn1f and Editdyn2ht.
    const std::array<Kind, 6> kinds{{
        {OutField::DynFrequency, "f", QStringLiteral("Frec:"), QStringLiteral("Hz"), {}},
        {OutField::DynQ, "q", QStringLiteral("Q:"), {}, QStringLiteral("0.707")},
        {OutField::DynHighThreshold, "ht", QStringLiteral("Hi Thr:"), QStringLiteral("dBu"),
         QStringLiteral("0.0")},
        {OutField::DynHighLevel, "hl", QStringLiteral("Hi Level:"), QStringLiteral("dB"),
         QStringLiteral("0.0")},
        {OutField::DynLowThreshold, "lt", QStringLiteral("Lo Thr:"), QStringLiteral("dBu"),
         QStringLiteral("0.0")},
        {OutField::DynLowLevel, "ll", QStringLiteral("Lo Level:"), QStringLiteral("dB"),
         QStringLiteral("0.0")},
    }};
    // One starting frequency per dynamic band, indexed by d, so kDynEqBands may not exceed these
    // three entries, nor Editdyn's three rows.
    const QString initialFrequency[] = {QStringLiteral("200"), QStringLiteral("1000"),
                                        QStringLiteral("4000")};
    for (int d = 0; d < kDynEqBands; ++d) {
        QGroupBox* g = group(QStringLiteral("EQ %1").arg(d + 1), box);
        auto* grid = new QGridLayout(g);
        grid->setContentsMargins(4, 2, 4, 2);
        grid->setVerticalSpacing(2);
        grid->setHorizontalSpacing(3);
        for (int k = 0; k < 6; ++k) {
            const Kind& kind = kinds[std::size_t(k)];
            QLineEdit* e =
                numberField(QStringLiteral("Editdyn%1").arg(d + 1) + QLatin1String(kind.suffix),
                            {kind.field, d}, g);
            e->setFixedWidth(52);
            // The frequency field (k = 0) takes its band's own starting value, so d = 1 (EQ 2)
            // gets 1000; the other fields take their kind's starting text.
            e->setText(k == 0 ? initialFrequency[d] : kind.initial);
            Editdyn[std::size_t(d)][std::size_t(k)] = e;
            grid->addWidget(caption(kind.caption, g), k, 0);
            grid->addWidget(e, k, 1);
            grid->addWidget(unit(kind.unit, g), k, 2);
        }
        plainContents(g);
        row->addWidget(g);
    }
    whole->addLayout(row);
    plainContents(box);
    connect(SwitchDynEqByp, &QCheckBox::clicked, this, &TFormDevice::SwitchDynEqBypClick);
    return box;
}

// Makes the one context menu that all channel buttons share and the column of channel buttons with
// their markers. The buttons are checkable and auto-exclusive, so checking one unchecks the
// others.
void TFormDevice::buildChannelButtons() {
    PopupMenu1 = named(new QMenu(this), QStringLiteral("PopupMenu1"));
    MClone = PopupMenu1->addAction(QStringLiteral("Clone Channel"));
    MClone->setObjectName(QStringLiteral("MClone"));
    MPaste = PopupMenu1->addAction(QStringLiteral("Paste Channel"));
    MPaste->setObjectName(QStringLiteral("MPaste"));
    connect(MClone, &QAction::triggered, this, &TFormDevice::MCloneClick);
    connect(MPaste, &QAction::triggered, this, &TFormDevice::MPasteClick);
    for (int c = 0; c < kChannels; ++c) {
        const std::size_t n = std::size_t(c);
        auto* b = named(new QPushButton(QStringLiteral("OUTPUT %1").arg(c + 1), this),
                        QStringLiteral("SBChan%1").arg(c + 1));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setProperty("Tag", c);
        // Buttons lie 56 px apart from y = 20: output 4 (c = 3) is at y = 188, and its marker at x
        // = 110, y = 202.
        b->setGeometry(10, 20 + 56 * c, 96, 40);
        SBChan[n] = b;
        CSBChan[n] = named(new ChannelMarker(this), QStringLiteral("CSBChan%1").arg(c + 1));
        CSBChan[n]->move(110, 20 + 56 * c + 14);
        connect(b, &QPushButton::clicked, this, [this, c] { SBChanClick(c); });
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        // The click position is mapped to screen coordinates, and channel c goes along with it so
        // the menu knows which button opened it.
        connect(b, &QPushButton::customContextMenuRequested, this,
                [this, b, c](const QPoint& at) { popupChannelMenu(c, b->mapToGlobal(at)); });
    }
    // The first button and its marker start selected, matching output_ = 0 before any click.
    SBChan[0]->setChecked(true);
    CSBChan[0]->setOpaque(true);
}

} // namespace amp
