#pragma once
// ampflash's message and file dialogs: the shared ones, every message titled "ampflash".

#include "CommonDialogs.h"

namespace amp::flash {

class FlashDialogs : public ui::MessageDialogs {
public:
    FlashDialogs() : MessageDialogs(QStringLiteral("ampflash")) {}
};

} // namespace amp::flash
