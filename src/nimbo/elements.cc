/*
 * Gives the window model its starting captions and visibility, and sets the text of the bottom
 * line. Handlers change these same elements later.
 */
#include "nimbo/elements.h"

#include <utility>

namespace window {

Window::Window() {
  // The list holds pointers to the members, so the loop writes to the window's own elements.
  for (auto [element, caption] :
       {std::pair{&Label1, "Search:"}, std::pair{&lFind, "[find]"}, std::pair{&lStats, "Ready"},
        std::pair{&Label5, "File path:"}, std::pair{&lURL, "orv://"},
        std::pair{&Label6, "Describtion:"}, std::pair{&lLongDesc, "Just a file"},
        std::pair{&lHelp, "[add/remove your files -- help]"}, std::pair{&lAdd, "[add]"},
        std::pair{&lRemove, "[remove]"}, std::pair{&lModify, "[modify]"},
        std::pair{&lDisplayLocal, "[display local data]"}}) {
    element->caption = caption;
  }
  tSearchFor.text = "Brisko";
  iUpResults.visible = false;
  const char* actions[] = {"Screenshot", "Documentation", "Download", ".", "."};
  for (int i = 0; i < 5; ++i) {
    lAction[i].caption = actions[i];
    // Only index 2, "Download", starts enabled.
    lAction[i].enabled = i == 2;
  }
  iUpActions.visible = false;
  iDownActions.visible = false;
  lModify.enabled = false;
  for (Element* hidden : {&lAdd, &lRemove, &lModify, &lDisplayLocal}) hidden->visible = false;
  fResults.border = false;
  fActions.border = false;
}

void SetFeedback(Window& w, std::string caption, Colour colour) {
  w.lFeedback.caption = std::move(caption);
  w.lFeedback.fore = colour;
  // Each new text starts without the link look; a caller that wants it sets the underline
  // afterwards.
  w.lFeedback.underline = false;
}

}  // namespace window
