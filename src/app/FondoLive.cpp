// The main window's view of a live rig: which amplifiers have gone quiet.
#include "Fondo.h"
#include "Shapes.h"

namespace amp {

void TFormFondo::showNetworkStatus() {
    if (registry_.demo()) {
        LedAlive->setColours(colour::Red, colour::Maroon);
        return;
    }
    bool anyOffline = false;
    for (int i = 0; i < registry_.count(); ++i)
        anyOffline = anyOffline || (present(i) && link_.offline(i));
    if (anyOffline)
        LedAlive->setColours(colour::Orange, colour::Chocolate);
    else
        LedAlive->setColours(colour::Lime, colour::Green);
}

} // namespace amp
