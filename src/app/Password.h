#pragma once
// ampdesk's password prompt: the shared one.

#include "PasswordPrompt.h"

namespace amp {

class TFormPassword : public ui::PasswordPrompt {
public:
    using PasswordPrompt::PasswordPrompt;
};

} // namespace amp
