// The paging of the open list: the grid holds one page of tiles, and a tile that has left the visible area
// far enough takes the product one page on (or back) and moves to the other end of the grid, while the
// scroll position is corrected by one row so the content does not jump.

#include "browse/Browse.h"
#include "browse/CategoryMenu.h"
#include "browse/ProductItem.h"
#include "browse/ProductMenu.h"
#include "browse/SearchBehaviour.h"
#include "browse/SubCategoryHolder.h"
#include "catalogue/ApiV2.h"
#include "catalogue/WebAPI.h"
#include "engine/Input.h"
#include "ui/LayoutGroup.h"
#include "ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

namespace zelto {
namespace {

// Tiles of the grid that are in use; unpooled tiles of other lists never page.
bool TakesPart(const ProductItem* tile) {
    // Null fails here first, so callers may dereference a ref once this has returned true.
    return tile && tile->IsOnDrawer && tile->canCheckScroll && tile->filter == 0;
}

float WorldY(const engine::Component& c) {
    return c.transform().position().y;
}

// The scroller writes its own position back after it reports a scroll, so both move.
void MoveContent(FSScrollController& scroller, float dy) {
    auto p = scroller.transform().localPosition();
    p.y += dy;
    scroller.transform().SetLocalPosition(p);
    scroller.scrollPosition.y += dy;
}

void PauseRelease() {
    auto* browse = Browse::instance;
    if (browse && browse->ProductMenu && browse->ProductMenu->poolProducts)
        browse->ProductMenu->poolProducts->SetInterruption();
}

}  // namespace

// Gives null for a missing list or an index off either end, so a caller may probe one past the
// list without checking its size first.
std::shared_ptr<ProductModel> CategoryMenu::GetData(int idx) const {
    if (!productIDs || idx < 0 || idx >= static_cast<int>(productIDs->size())) return nullptr;
    auto& api = WebAPI::Instance().api;
    return api ? api->ProductDictionary().Find((*productIDs)[static_cast<size_t>(idx)]) : nullptr;
}

// The exclusive end of the first page: 7 products with a pageSize of 18 give 7, 40 give 18, and no
// list gives 0.
int CategoryMenu::GetEndOfPage() const {
    if (!productIDs || productIDs->empty()) return 0;
    return std::min(pageSize, static_cast<int>(productIDs->size()));
}

// Whole units only: a cell of 300.5 with spacing 10.25 gives 310. Without a grid it is 0, which
// turns the scroll corrections into no movement.
float CategoryMenu::RowHeight() const {
    return grid ? std::floor(grid->cellSize.y + grid->spacing.y) : 0.f;
}

void CategoryMenu::ScrollTest(glm::vec2 v) {
    TestDisable(v.y);
    auto* search = SearchBehaviour::instance;
    if (search && search->isFilterMenuActive && engine::Input::touchCount() > 0 && scroller &&
        scroller->NormalizedY() > 0.1f)
        search->ToggleFilterMenuScrolling();
}

// Positive y pages forward and negative y pages back. A change of direction is left wholly to
// CheckDirection: after 8, a y of -6 only reorders tiles and stores -6, and a following -7 can
// load products again.
void CategoryMenu::TestDisable(float y) {
    PauseRelease();
    if (CheckDirection(currentDirection, y)) {
        currentDirection = static_cast<int>(std::lround(y));
        return;
    }
    currentDirection = static_cast<int>(std::lround(y));
    bool forward = false, backward = false;
    for (auto& ref : listScroll) {
        ProductItem* tile = ref.get();
        if (!TakesPart(tile)) continue;
        const float at = WorldY(*tile);
        // World y grows upwards, so the "top" limit of -500 is the low bound: when scrolling back,
        // tiles below it are the ones reused at the front.
        if (y < -5 && at < static_cast<float>(topLimitScroller)) {
            if (tile->LoadPrev()) {
                // Within the first page the index is itself the place, so a tile now at idx 2 goes
                // to sibling 2 whatever order the loop meets the tiles in.
                if (tile->idx < pageSize)
                    tile->transform().SetSiblingIndex(tile->idx);
                else
                    tile->transform().SetAsFirstSibling();
                backward = true;
            }
        } else if (y > 5 && at > static_cast<float>(bottomLimitScroller) && tile->LoadNext()) {
            tile->transform().SetAsLastSibling();
            forward = true;
        }
    }
    // Raised ahead of the scroller check, so watchers hear of the move even when there is no
    // scroller to correct. The -1 in first means no tile has been counted yet.
    if (forward || backward) {
        int first = -1, last = -1;
        for (auto& ref : listScroll) {
            if (!TakesPart(ref.get())) continue;
            first = first < 0 ? ref->idx : std::min(first, ref->idx);
            last = std::max(last, ref->idx);
        }
        OnPageMoved.Raise(first, last);
    }
    if (!scroller) return;
    // Taking a row from the front pulls the rest up by one row, so the content goes down by the
    // same height; going back is the mirror case. With pageStep 3, currentPosition runs 6, 3, 0,
    // and at 0 the backward correction stops.
    if (forward) {
        MoveContent(*scroller, -RowHeight());
        currentPosition += pageStep;
    } else if (backward && currentPosition > 0) {
        MoveContent(*scroller, RowHeight());
        currentPosition -= pageStep;
    }
}

bool CategoryMenu::CheckDirection(int dir, float y) {
    const bool toForward = dir < 0 && y > 1;
    const bool toBack = dir > 0 && y < -1;
    if (!toForward && !toBack) return false;
    int n = 0;
    for (auto& ref : listScroll) {
        ProductItem* tile = ref.get();
        if (!TakesPart(tile)) continue;
        const float at = WorldY(*tile);
        if (toForward && at > static_cast<float>(bottomLimitScroller)) {
            tile->transform().SetAsLastSibling();
            ++n;
        } else if (toBack && at < static_cast<float>(topLimitScroller)) {
            tile->transform().SetAsFirstSibling();
            ++n;
        }
    }
    if (n > 0 && scroller) {
        // Falls back to one column so the division below can't be by zero. That division drops a
        // part row: 7 tiles in 3 columns shift the content by 2 rows.
        const int columns = grid && grid->constraintCount > 0 ? grid->constraintCount : 1;
        const float shift = static_cast<float>(n / columns) * RowHeight();
        MoveContent(*scroller, toForward ? -shift : shift);
    }
    return true;
}

void CategoryMenu::RecalculateScroller() {
    if (!scroller) return;
    scroller->SetupBounds(false, false, false);
    testDisableCounter = 10;
    scroller->AnimBlocked = false;
}

// Differs from RecalculateScroller only in the last SetupBounds flag.
void CategoryMenu::RecalculateScrollerBeginnning() {
    if (!scroller) return;
    scroller->SetupBounds(false, false, true);
    testDisableCounter = 10;
    scroller->AnimBlocked = false;
}

// Limits how often the rows are tested. accSub starts at 100, so the first call runs the test; y
// is added after the check, so steps of 1.5 then run it on every second call. Movements in
// opposite directions cancel out.
void CategoryMenu::ScrollTestSub(glm::vec2 v) {
    if (accSub > 2 || accSub < -2) {
        accSub = 0;
        TestDisableSubs();
    }
    accSub += v.y;
}

void CategoryMenu::TestDisableSubs() {
    if (_poolSubCatScrollers) _poolSubCatScrollers->SetInterruption();
    for (auto& ref : listScrollSub) {
        SubCategoryHolder* row = ref.get();
        // Rows that opt out keep whatever state they have.
        if (!row || !row->canCheckScroll) continue;
        const float at = WorldY(*row);
        // Only the row's contents and its horizontal scroll are switched, not the row object, so
        // its position can be tested again and the contents come back once it is within the band,
        // both ends included.
        const bool show = at >= -2500 && at <= 3500 && row->IsOnDrawer;
        if (row->_productsContainer) row->_productsContainer->SetActive(show);
        if (row->_horizontalScroll) row->_horizontalScroll->SetEnabled(show);
    }
}

}  // namespace zelto
