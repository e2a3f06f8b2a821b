#pragma once
// ampflash's password prompt: the shared one.

#include "PasswordPrompt.h"

namespace amp::flash {

class TFormPassword : public ui::PasswordPrompt {
public:
    using PasswordPrompt::PasswordPrompt;
};

} // namespace amp::flash
