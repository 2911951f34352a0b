#pragma once
// The viewer's localised messages, the search's messages and questions, and the About box.

#include <cstdint>
#include <string>

namespace scryva {

class ViewerSession;

// One-button message with the string in the current language, captioned with the product
// name; from any task.
void ShowLocalizedMessage(ViewerSession& session, int32_t number);

// The search failed: its soft keys go, the highlight is cleared, the message shows, and the
// next search starts afresh.
void ReportSearchFailure(ViewerSession& session);
// "Found N match(es)", captioned "Search Progress".
void ReportSearchMatchCount(ViewerSession& session, int32_t count);
// Yes/no questions shown with the main menu in place of the search soft keys; true for yes.
bool AskResumeSearchFromBeginning(ViewerSession& session);
bool AskResumeSearchFromEnd(ViewerSession& session);

// The About box: the legal notice, then the host's About text after two line breaks.
void RunAboutDialog(ViewerSession& session);

// The string with its first "%d" replaced by the number in decimal, or the number appended
// when it has none.
std::u16string FormatCountMessage(const char16_t* text, int32_t count);

}  // namespace scryva
