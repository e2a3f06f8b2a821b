#pragma once
// ampdesk's messages and file dialogs: the shared ones, each message titled by its kind.

#include "CommonDialogs.h"

namespace amp {

using MessageDialogs = ui::MessageDialogs;

} // namespace amp
