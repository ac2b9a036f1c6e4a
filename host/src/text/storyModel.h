#pragma once

#include "host/IDataBase.h"

#include <map>

namespace host {
class ITextModel;
}

// Changes of stories that keep the strand, the story list and the thread lists consistent;
// the story commands, the page-item copy and the document builder are made of these.
namespace host::detail {

// What one copy operation has copied so far: stories shown by several copied frames get one
// copy, and copied frames join it in the order their originals had.
struct CopySession {
    std::map<UID, UID> stories;       // original story -> its copy
    std::map<UID, UID> holderSources; // copied multi-column item -> its original
};

// An empty, frameless story ("\r") at the end of the story list; null when none can be made.
ITextModel* newStory(IDataBase* db);
// Deletes a story with the items anchored in it and takes it off the story list. Its frames
// are the caller's business.
void deleteStoryObject(IDataBase* db, UID story);
// Takes a multi-column item off its story's thread; a story left without frames is deleted.
void unthreadHolder(IDataBase* db, UID holder);
// Puts a copied multi-column item into the thread of its story's copy.
void threadCopiedHolder(IDataBase* db, UID copy, UID original, CopySession& session);

// A copy of an inline wrapper (labels, frame and everything below it) for another story.
UID copyInline(IDataBase* db, UID wrapper, UID story, CopySession& session);
// Replaces dst's text, runs and inlines by copies of src's; dst keeps its frames.
void replaceStoryContent(IDataBase* db, const ITextModel& src, ITextModel& dst,
                         CopySession& session);
// Inserts a copy of src's text but its final return (runs and inlines copied) before dst's
// final return.
void appendStoryCopy(IDataBase* db, const ITextModel& src, ITextModel& dst, CopySession& session);
// Moves src's text but its final return before dst's final return; the inlines move with their
// UIDs and src keeps "\r".
void moveStoryText(IDataBase* db, ITextModel& src, ITextModel& dst);

// True when the item, or a frame anchored somewhere below it, shows the story.
bool itemShowsStory(const IDataBase* db, UID item, UID story);
// True when an item anchored in the story shows `other`.
bool inlinesShow(const IDataBase* db, const ITextModel& story, UID other);

// Threads text frame b after text frame a: b's frames join a's story at the end of its thread
// and b's text moves to the end of a's. kNotAllowed when b shares its story or a frame would end
// up inside its own text; kInvalidItem when either is no text frame.
ErrorCode linkTextFrames(IDataBase* db, UID a, UID b);

} // namespace host::detail
