/*
 * Gathers from a story what the composer needs, without changing the story. composerInputFor
 * copies the paragraph runs, walks character and paragraph runs side by side to get runs of
 * uniform attributes, then measures the anchored frames and turns the frames from innerFrames into
 * column boxes. Both kinds of run get their attributes through one StyleResolver, which follows
 * based-on chains and remembers each result for the length of the call. Columns are numbered in
 * the order innerFrames returns.
 */
#include "text/storyLayout.h"

#include "host/IDocument.h"
#include "host/IInlineWrapper.h"
#include "host/IMultiColumnItem.h"
#include "host/IStyle.h"
#include "host/ISwatch.h"
#include "model/model.h"

#include <map>
#include <set>

namespace host::detail {

namespace {

// Based-on chains longer than this are cut; the reader refuses none, so a loop must end here.
constexpr size_t kMaxStyleChain = 32;

// An empty optional means "not set at this level", so it leaves the inherited value alone instead
// of clearing it.
template <typename T>
void take(std::optional<T>& into, const std::optional<T>& over) {
    if (over) {
        into = over;
    }
}

// The base comes in by value, so cached attributes can be passed without being altered. An
// attribute without a line here would not be inherited.
StyleAttributes overlay(StyleAttributes base, const StyleAttributes& over) {
    take(base.fontFamily, over.fontFamily);
    take(base.fontStyle, over.fontStyle);
    take(base.fontSize, over.fontSize);
    take(base.leading, over.leading);
    take(base.color, over.color);
    take(base.alignment, over.alignment);
    take(base.leftIndent, over.leftIndent);
    take(base.rightIndent, over.rightIndent);
    take(base.firstLineIndent, over.firstLineIndent);
    take(base.spaceBefore, over.spaceBefore);
    take(base.spaceAfter, over.spaceAfter);
    return base;
}

// Resolves style UIDs to attributes and caches them. Nothing refreshes the cache, so a resolver
// must not be kept across a change to the styles.
class StyleResolver {
public:
    explicit StyleResolver(const IDataBase* db) : db_(db) {
        // Any missing link leaves the default style at kInvalidUID, for which resolved() gives
        // attributes that are all unset.
        const IDocument* doc = db == nullptr ? nullptr : db->document();
        const IWorkspace* ws = doc == nullptr ? nullptr : doc->workspace();
        defaultPara_ = ws == nullptr ? kInvalidUID : ws->GetDefaultParaStyle();
    }

    // A style's attributes with those of the styles it is based on filled in.
    const StyleAttributes& resolved(UID style) {
        // The entry is created empty and filled in below. Map nodes do not move, so a returned
        // reference stays valid when later calls add styles; composerInputFor uses two such
        // references in one expression.
        auto [it, fresh] = cache_.try_emplace(style);
        if (!fresh) {
            return it->second;
        }
        std::vector<const IStyle*> chain;
        std::set<UID> seen;
        // The walk goes from the style towards its root and stops at the root, at a style that
        // cannot be instantiated, at the length limit or at a repeated UID. If A is based on B and
        // B on A, the chain is A, B.
        for (UID at = style;
             at != kInvalidUID && chain.size() < kMaxStyleChain && seen.insert(at).second;) {
            const auto* s = db_ == nullptr ? nullptr : db_->instantiate<IStyle>(at);
            if (s == nullptr) {
                break;
            }
            chain.push_back(s);
            at = s->GetBasedOn();
        }
        // Applied root first, so the nearer style wins: a root with size 12 and a derived style
        // with size 18 give 18, while a family set only in the root survives.
        for (auto s = chain.rbegin(); s != chain.rend(); ++s) {
            it->second = overlay(it->second, (*s)->attributes());
        }
        return it->second;
    }
    // Only paragraph styles fall back to the default. Character styles go straight to resolved(),
    // so a run without one adds nothing to its paragraph.
    const StyleAttributes& paragraph(UID style) {
        return resolved(style == kInvalidUID ? defaultPara_ : style);
    }

    // An unset family or size keeps the CharAttrs default, and a missing or unusable colour leaves
    // the text black.
    CharAttrs charAttrs(const StyleAttributes& a) const {
        CharAttrs c;
        if (a.fontFamily) {
            c.family = *a.fontFamily;
        }
        c.style = a.fontStyle.value_or("");
        c.size = a.fontSize.value_or(c.size);
        c.leading = a.leading.value_or(0);
        const auto* swatch =
            db_ == nullptr || !a.color ? nullptr : db_->instantiate<ISwatch>(*a.color);
        // "None" has no colour to show; text stays black.
        if (swatch != nullptr && swatch->GetStockNumber() != 0) {
            const auto& v = swatch->GetComponents();
            if (swatch->GetColorSpace() == ColorSpace::kRGB && v.size() == 3) {
                c.red = v[0];
                c.green = v[1];
                c.blue = v[2];
            } else if (v.size() == 4) {
                // Four components are taken as cyan, magenta, yellow and black from 0 to 1. For
                // example 0, 1, 1, 0.5 gives red (1 - 0) * (1 - 0.5) = 0.5, with green and blue 0.
                c.red = (1 - v[0]) * (1 - v[3]);
                c.green = (1 - v[1]) * (1 - v[3]);
                c.blue = (1 - v[2]) * (1 - v[3]);
            }
        }
        return c;
    }

    // An unset alignment counts as 0, and like any number not listed it becomes left.
    static ParaAttrs paraAttrs(const StyleAttributes& a) {
        ParaAttrs p;
        switch (a.alignment.value_or(0)) {
        case 1:
            p.alignment = Alignment::kCenter;
            break;
        case 2:
            p.alignment = Alignment::kRight;
            break;
        case 3:
            p.alignment = Alignment::kJustify;
            break;
        default:
            p.alignment = Alignment::kLeft;
            break;
        }
        p.leftIndent = a.leftIndent.value_or(0);
        p.rightIndent = a.rightIndent.value_or(0);
        p.firstLineIndent = a.firstLineIndent.value_or(0);
        p.spaceBefore = a.spaceBefore.value_or(0);
        p.spaceAfter = a.spaceAfter.value_or(0);
        return p;
    }

private:
    const IDataBase* db_;
    UID defaultPara_ = kInvalidUID;
    std::map<UID, StyleAttributes> cache_;
};

VerticalAlign verticalAlign(Text::VerticalJustification vj) {
    switch (vj) {
    case Text::kVJCenter:
        return VerticalAlign::kCenter;
    case Text::kVJBottom:
        return VerticalAlign::kBottom;
    case Text::kVJJustify:
        return VerticalAlign::kJustify;
    default:
        return VerticalAlign::kTop;
    }
}

} // namespace

// A holder counts only if its own story UID agrees with the thread list. Each UID returned could
// be instantiated, which composerInputFor relies on when it dereferences the frame.
std::vector<UID> innerFrames(const ITextModel& story) {
    std::vector<UID> out;
    const IDataBase* db = story.GetDataBase();
    if (db == nullptr) {
        return out;
    }
    for (UID holderUID : story.textHolders()) {
        const auto* holder = db->instantiate<IMultiColumnItem>(holderUID);
        if (holder == nullptr || holder->GetStoryUID() != story.GetUID()) {
            continue;
        }
        for (UID frame : holder->hierarchy()->children()) {
            if (db->instantiate(frame) != nullptr) {
                out.push_back(frame);
            }
        }
    }
    return out;
}

// Without a database the text and runs are still filled in, with default attributes, but there are
// no inlines and no columns.
ComposerInput composerInputFor(const ITextModel& story) {
    ComposerInput in;
    in.text = story.text();
    const IDataBase* db = story.GetDataBase();
    StyleResolver styles(db);

    for (const TextRun& run : story.paraRuns()) {
        in.paraRuns.push_back(
            {run.start, run.length, StyleResolver::paraAttrs(styles.paragraph(run.style))});
    }
    // Character attributes are the paragraph style's overlaid with the character style's, so
    // a run ends wherever either kind of run does.
    const auto& charRuns = story.charRuns();
    const auto& paraRuns = story.paraRuns();
    // c and p are the current runs and `at` is the start of the next piece, which ends at the
    // nearer of the two run ends. Character runs 0-5 and 5-10 with paragraph runs 0-7 and 7-10
    // give the pieces 0-5, 5-7 and 7-10. Both lists must be in text order, without gaps, from 0.
    size_t c = 0;
    size_t p = 0;
    for (int32_t at = 0; c < charRuns.size() && p < paraRuns.size();) {
        const TextRun& cr = charRuns[c];
        const TextRun& pr = paraRuns[p];
        const int32_t end = std::min(cr.start + cr.length, pr.start + pr.length);
        const CharAttrs attrs =
            styles.charAttrs(overlay(styles.paragraph(pr.style), styles.resolved(cr.style)));
        // Neighbours that resolve to the same attributes become one run, so a style boundary with
        // no visible effect does not split the text.
        if (!in.charRuns.empty() && in.charRuns.back().attrs == attrs) {
            in.charRuns.back().length += end - at;
        } else {
            in.charRuns.push_back({at, end - at, attrs});
        }
        at = end;
        // Both ends are tested because one position can finish both runs; a finished run left in
        // place would yield a piece of length 0.
        if (at >= cr.start + cr.length) {
            ++c;
        }
        if (at >= pr.start + pr.length) {
            ++p;
        }
    }

    if (db != nullptr) {
        for (const OwnedItemEntry& entry : story.ownedItems()) {
            const auto* wrapper = db->instantiate<IInlineWrapper>(entry.item);
            const auto bounds =
                wrapper == nullptr ? std::nullopt : localBounds(db, wrapper->GetFrameUID());
            // An item that is no inline wrapper, or whose frame has no bounds, gets no box.
            if (bounds) {
                in.inlines.push_back({entry.index, bounds->Width(), bounds->Height()});
            }
        }
        for (UID frame : innerFrames(story)) {
            // Vertical justification belongs to the multi-column item, so all columns under one
            // item share it.
            const auto* holder = db->instantiate<IMultiColumnItem>(
                db->instantiate(frame)->hierarchy()->GetParentUID());
            // A frame without bounds still adds a column, which keeps column numbers in step with
            // innerFrames.
            const PMRect r =
                toPasteboard(db, frame).Transform(localBounds(db, frame).value_or(PMRect{}));
            in.columns.push_back({r.left, r.top, r.right, r.bottom,
                                  verticalAlign(holder->GetVerticalJustification())});
        }
    }
    return in;
}

} // namespace host::detail
