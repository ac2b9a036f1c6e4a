#pragma once

#include "host/Geometry.h"
#include "host/UIDList.h"

// The host's text utilities. Each change but the inline frame is one command processed at
// once; the result is its error code (kFailure when the command cannot be made).
namespace host {

class ITextModel;

// The story of a reference; null when it names none.
ITextModel* textModelOf(const UIDRef& story);

// A new empty story ("\r") without frames, at the end of the story list; gNull on failure.
UIDRef createStory(IDataBase* db);
// dst's text, runs and inlines become copies of src's (new UIDs, labels copied).
ErrorCode copyStory(const UIDRef& src, const UIDRef& dst);
// Deletes the stories and the text frames that show them.
ErrorCode deleteStories(const UIDList& stories);
// Moves all of src's text but its final return before dst's final return; the inlines move
// with their UIDs, src keeps "\r".
ErrorCode moveStoryText(const UIDRef& src, const UIDRef& dst);
// Inserts a copy of all of src's text but its final return before dst's final return.
ErrorCode appendStoryCopy(const UIDRef& src, const UIDRef& dst);
// Threads text frame b after text frame a: b's frames join the end of a's frame list and the
// text of b's old story is appended to a's story. kNotAllowed when b already shares its story.
ErrorCode linkTextFrames(const UIDRef& a, const UIDRef& b);
// The SDK form with its option flag, which callers pass on; the stand-in threads the same way
// whatever it says.
ErrorCode linkTextFrames(const UIDRef& a, const UIDRef& b, bool flag);
ErrorCode setTextColumns(const UIDList& textFrames, int32_t columns, PMReal gutter);
ErrorCode setTextInset(const UIDList& textFrames, const PMRect& inset);

// Anchors a new frame of the given size at a text index of a story (a U+FFFC is inserted
// there). A text content frame gets a story of its own. gNull when the index is out of range.
UIDRef newInlineFrame(const UIDRef& story, int32_t index, PMReal width, PMReal height,
                      ContentType content = ContentType::kGraphic);

} // namespace host
