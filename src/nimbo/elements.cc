#include "nimbo/elements.h"

namespace window {

Window::Window() {
  Label1.caption = "Search:";
  tSearchFor.text = "Brisko";
  lFind.caption = "[find]";
  lStats.caption = "Ready";
  iUpResults.visible = false;
  Label5.caption = "File path:";
  lURL.caption = "orv://";
  Label6.caption = "Describtion:";
  lLongDesc.caption = "Just a file";
  const char* actions[] = {"Screenshot", "Documentation", "Download", ".", "."};
  for (int i = 0; i < 5; ++i) {
    lAction[i].caption = actions[i];
    lAction[i].enabled = i == 2;
  }
  iUpActions.visible = false;
  iDownActions.visible = false;
  lHelp.caption = "[add/remove your files -- help]";
  lAdd.caption = "[add]";
  lRemove.caption = "[remove]";
  lModify.caption = "[modify]";
  lModify.enabled = false;
  lDisplayLocal.caption = "[display local data]";
  for (Element* hidden : {&lAdd, &lRemove, &lModify, &lDisplayLocal}) hidden->visible = false;
  fResults.border = false;
  fActions.border = false;
}

void SetFeedback(Window& w, std::string caption, Colour colour) {
  w.lFeedback.caption = std::move(caption);
  w.lFeedback.fore = colour;
  w.lFeedback.underline = false;
}

}  // namespace window
