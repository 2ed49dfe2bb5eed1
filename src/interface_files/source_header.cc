#include "interface_files/source_header.h"

#include "base/text.h"

namespace interface_files {

std::string AddSourceHeader(const LocalId& local_id, std::string_view source,
                            std::string_view body) {
  if (text::Trim(body).empty()) return {};
  std::string from(source);
  if (text::Trim(source).empty() || text::Trim(source) == "0.0.0.0") {
    from = local_id();
  }
  return "SET SOURCE = " + from + "\r\n" + std::string(body);
}

SourcedText SplitSourceHeader(Files& files, const LocalId& local_id, std::string_view text_in) {
  SourcedText split;
  if (text::Upper(text_in.substr(0, 10)) == "SET SOURCE") {
    size_t line_end = text_in.find("\r\n");
    std::string_view first_line = text_in.substr(0, line_end);
    size_t equals = first_line.find('=');
    // The address stands after the "=" of the header line; a header line without one is taken
    // whole, as it stands.
    split.Source =
        text::Trim(equals == std::string_view::npos ? first_line : first_line.substr(equals + 1));
    std::string_view body =
        line_end == std::string_view::npos ? std::string_view{} : text_in.substr(line_end + 2);
    body = text::Trim(body);
    if (text::StartsWith(body, "\r\n")) body.remove_prefix(2);
    if (text::EndsWith(body, "\r\n")) body.remove_suffix(2);
    split.Body = body;
  } else {
    split.Source = local_id();
    split.Body = text_in;
  }
  files.last_split = split;
  return split;
}

std::string TrimEntryText(std::string_view text_in) {
  std::string_view t = text_in;
  if (text::StartsWith(t, "\r\n")) t.remove_prefix(2);
  if (text::EndsWith(t, "\r\n")) t.remove_suffix(2);
  return std::string(text::Trim(t));
}

}  // namespace interface_files
