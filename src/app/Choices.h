#pragma once
// The answers of ampdesk's questions, as the code passes them around.

namespace amp {

// Start-up: ask the question, or the answer chosen beforehand.
enum class StartChoice { Ask, NewScene, Demo, Scene };

// "Ready to Close": the three choices in the order the dialog lists them.
enum class CloseChoice { QuitAndSave, QuitAndDiscard, CancelAndContinue };

// The password prompt.
enum class PasswordAnswer { Ok, Cancel };

} // namespace amp
