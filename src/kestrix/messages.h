// The texts that other computers addressed to the user of this one: kept in a list, and each new
// one told once as a notice.
#pragma once

#include <vector>

#include "kestrix/kestrix.h"

namespace kestrix {

// Takes the texts as the transfer list has them now.
void RefreshMessages(Kestrix& kestrix);
void TakeMessages(Kestrix& kestrix, std::vector<transfers::UserMessage> list);

}  // namespace kestrix
