/*
 * Sorts the client's statuses into passing and lasting ones, and puts them into words for error
 * messages.
 */
#include "engine/transport/nats_status.h"

namespace engine {

bool PassingStatus(natsStatus status) {
  switch (status) {
    case NATS_TIMEOUT:
    case NATS_NO_RESPONDERS:
    case NATS_CONNECTION_DISCONNECTED:
    case NATS_NOT_YET_CONNECTED:
    case NATS_NO_SERVER:
    case NATS_STALE_CONNECTION:
    case NATS_IO_ERROR:
      return true;
    // A status not listed counts as lasting, so PublishWithTries gives up on it at once.
    default:
      return false;
  }
}

std::string StatusText(natsStatus status) {
  std::string text = natsStatus_GetText(status);
  natsStatus last = NATS_OK;
  const char* given = nats_GetLastError(&last);
  std::string detail = given ? given : "";
  // The client names the place in its own source first: "(conn.c:1905): ...".
  if (detail.starts_with("(")) {
    size_t end = detail.find("): ");
    // Skips the three characters of "): " as well, so "(conn.c:1905): timeout" becomes "timeout".
    if (end != std::string::npos) detail.erase(0, end + 3);
  }
  if (detail.empty() || detail == text) return text;
  return text + " (" + detail + ")";
}

}  // namespace engine
