// What the window keeps of itself between runs on this computer, in its settings databank beside
// "Window state": where it stood and how large it was, the category chosen and the text last in
// the search box. A value that is missing or does not make sense is left out, never guessed.
#pragma once

#include "nimbo/nimbo.h"

namespace window {

// At load, once the tree is built: the category and text of the last run, and the placement for
// the front end to take.
void RecallWindow(Nimbo& nimbo);
// At unload: what the user left, with the placement the front end noted in the model.
void RememberWindow(Nimbo& nimbo);

}  // namespace window
