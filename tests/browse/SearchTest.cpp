/*
 * Drives the search through its text field, chips, sliders and filter menu, and reads the outcome
 * from the grid, the OnSearched queries and the recorded analytics. The fixture opens the search
 * from the browse view before it starts recording, so a test sees only what it causes itself.
 * Delays run on the simulated clock at 60 frames a second, and many checks sit just before and
 * just after a delay ends. Fix turns a typed term into a chip, Chip finds it again by object name,
 * and GridIds tells which products are listed.
 */
#include "browse/SearchBehaviour.h"

#include "browse/SearchTags.h"
#include "engagement/TealiumInitializer.h"
#include "tests/browse/BrowseFixture.h"
#include "tests/support/AnalyticsCapture.h"
#include "ui/Image.h"
#include "ui/Slider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

// Two levels: Lamps, id 11, lies under Rooms, id 1. The tests put their products into 11.
const char* kTree = R"([{"CategoryId":1,"CategoryName":"Rooms","ThumbnailUrl":"x"},
    {"CategoryId":11,"ParentCategoryId":1,"CategoryName":"Lamps"}])";

// The search as the browse screen assembles it, over a small store, with the analytics recorded.
class SearchTest : public BrowseFixture {
protected:
    SearchTest() {
        s.Create("Tealium").AddComponent<TealiumInitializer>();
        search = SearchBehaviour::instance;
        // The search is opened from the browse screen.
        hub->FSM->SwitchState("BrowseView");
        // Lets the browse view settle before the search tab is opened on top of it.
        s.Advance(0.5);
        search->MoveToSearchTab();
        s.Advance(1);
        searches = SearchBehaviour::OnSearched.Subscribe([this](const std::string& q) { queries.push_back(q); });
        // Opening the search sends events of its own; they are dropped here so that later counts
        // start from nothing.
        analytics.Clear();
    }

    // Counts events whose search_term equals the whole term, so "so" or "sof" would not count
    // towards "sofa".
    int SearchTermEvents(const std::string& term) const {
        return static_cast<int>(std::count_if(analytics.events().begin(), analytics.events().end(),
                                              [&](const auto& e) { return e.Get("search_term") == term; }));
    }
    // Skips tiles that hold no product and sorts the ids, so the tests compare which products are
    // listed and not their order.
    std::vector<std::string> GridIds() const {
        std::vector<std::string> out;
        for (auto* tile : GridTiles())
            if (tile->productModel) out.push_back(tile->productModel->ProductId);
        std::sort(out.begin(), out.end());
        return out;
    }
    // Looks for a direct child of the chip row by its object name, such as "Active lamp". It gives
    // null when the row is missing or no child has that name, so a test can also check that a chip
    // is absent.
    ActiveTagBehaviour* Chip(const std::string& name) const {
        auto* row = search->_activeSearchTagContent.get();
        for (int i = 0; row && i < row->childCount(); ++i)
            if (row->GetChild(i)->gameObject().name() == name)
                return row->GetChild(i)->gameObject().GetComponent<ActiveTagBehaviour>();
        return nullptr;
    }
    // A term fixed as the end of editing fixes it.
    void Fix(const std::string& term) {
        // After both calls the term stands as a chip that Chip finds under "Active " and the term.
        search->AddToSearchTab(term);
        search->MakeSearchFromTag(term, "");
        s.StepFrames(2);
    }

    AnalyticsCapture analytics;
    SearchBehaviour* search = nullptr;
    std::vector<std::string> queries;
    // Declared after queries, so it is destroyed before the vector its handler writes to.
    engine::Connection searches;
};

TEST_F(SearchTest, TypingSearchesOnce035sAfterTheLastKeyWithOneSearchTermEvent) {
    Catalogue(kTree, {{"a", 11, 100, "Sofa Lundra", ""}, {"b", 11, 50, "Lamp", ""}});
    auto* field = search->searchInputField.get();
    // The pause between keys is shorter than the 0.35 s wait, and a new key starts the wait again,
    // so the three shorter texts are not searched.
    for (const std::string text : {"s", "so", "sof", "sofa"}) {
        field->TypeText(text);
        s.StepFrames(6);  // a key every 0.1 s
    }
    // The loop has already stepped 6 frames since the last key. With these 14 it makes 20 frames,
    // or 20 / 60 = 0.333 s.
    s.StepFrames(14);  // 0.333 s after the last key
    EXPECT_TRUE(queries.empty());
    EXPECT_EQ(SearchTermEvents("sofa"), 0);
    // Brings the total to 22 frames, about 0.367 s, just past the 0.35 s.
    s.StepFrames(2);
    EXPECT_EQ(queries, (std::vector<std::string>{"sofa"}));
    EXPECT_EQ(SearchTermEvents("sofa"), 1);
    EXPECT_EQ(GridIds(), (std::vector<std::string>{"a"}));
    s.Advance(1);
    EXPECT_EQ(queries.size(), 1u) << "no later search without a key";

    // Blanks only are searched as the empty text: the grid empties and nothing-found stays as it was.
    field->TypeText("   ");
    // Past the 0.35 s wait, so the query for the blanks has been raised.
    s.Advance(0.4);
    EXPECT_EQ(queries.back(), "");
    EXPECT_TRUE(GridIds().empty());
    EXPECT_FALSE(search->_placeholderNothingFound->activeSelf());
}

TEST_F(SearchTest, SuggestionsPreferWordsByPrefixAtMostTenSortedElseBySubstring) {
    // A reference to the list the search reads, so assigning to words changes the suggestions at
    // once.
    auto& words = placement->ProductSearchSuggestions;
    words = {"Sofa", "Armchair", "sofa bed", "Lamp", "Sofa", "Chair"};
    for (int i = 0; i < 12; ++i) words.push_back("Table " + std::to_string(10 + i));
    struct Case {
        std::string query;
        std::vector<std::string> main, secondary;
    };
    // Main words start with the query, secondary words contain it anywhere, and case is ignored in
    // both. "Sofa" is in the list twice but comes back once, and "air" starts no word, so its main
    // list is empty.
    const std::vector<Case> cases{
        {"so", {"Sofa", "sofa bed"}, {"Sofa", "sofa bed"}},
        {"CHAIR", {"Chair"}, {"Armchair", "Chair"}},
        {"air", {}, {"Armchair", "Chair"}},
        {"zz", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(search->GetSuggestionsMain(c.query), c.main);
        EXPECT_EQ(search->GetSuggestionsSecondary(c.query), c.secondary);
    }

    // The chips: main words when there are, at most 10.
    Catalogue(kTree, {{"t", 11, 10, "Table", ""}, {"c", 11, 10, "Chair", ""}});
    words = {"Chair", "Armchair"};
    // Twelve words, Table 10 to Table 21. With two digits each, text order is also number order,
    // so the ten that remain are easy to name.
    for (int i = 0; i < 12; ++i) words.push_back("Table " + std::to_string(10 + i));
    search->searchInputField->TypeText("table");
    s.Advance(0.5);
    auto chips = search->SuggestionTexts();
    // All twelve tables start with the typed text; the limit keeps Table 10 to Table 19 and cuts
    // Table 20 and Table 21.
    ASSERT_EQ(chips.size(), 10u);
    EXPECT_EQ(chips.front(), "Table 10");
    EXPECT_EQ(chips.back(), "Table 19");
    // No word starts with "hair", so the main list is empty and the chips come from the words that
    // contain it.
    search->searchInputField->TypeText("hair");
    s.Advance(0.5);
    EXPECT_EQ(search->SuggestionTexts(), (std::vector<std::string>{"Armchair", "Chair"})) << "by substring";
}

TEST_F(SearchTest, NothingFoundShowsTheHighlightChipsOfTheFirstType0Catalogue) {
    // The value "S7" in the catalogue of type 0 points to the series with CatalogueId "S7". The
    // chip takes its text from that series, and the series lists product "a".
    const std::string extra = R"(,"Series":[{"SeriesID":7,"SeriesName":"Vessla","CatalogueId":"S7","Products":["a"]}],)"
                              R"("CustomCatalogues":[{"AppCatalogueId":1,"AppCatalogueType":0,)"
                              R"("AppCatalogueGroup":{"Items":[{"Id":1,"Value":"S7"}]}}])";
    Catalogue(kTree, {{"a", 11, 100, "Sofa", ""}}, extra);
    search->searchInputField->TypeText("nothing like it");
    s.Advance(0.5);
    ASSERT_EQ(queries.size(), 1u);
    // An empty list, not a missing one: the search ran and matched nothing. The pointer is checked
    // first because the next line reads through it.
    ASSERT_TRUE(menu()->productIDs);
    EXPECT_EQ(menu()->productIDs->size(), 0u);
    EXPECT_TRUE(search->_placeholderNothingFound->activeSelf());
    EXPECT_TRUE(search->_reportBugs->activeSelf());
    ASSERT_EQ(search->SuggestionTexts(), (std::vector<std::string>{"Vessla"}));

    // Tapping it lists the series and shows its name as a TEXT chip.
    auto* chip = s.scene().Find("Suggestion Vessla")->GetComponent<TagsBehaviour>();
    // The chip carries the catalogue id and not just the name, and a tap searches by that id.
    EXPECT_EQ(chip->catId, "S7");
    chip->OnClick();
    s.StepFrames(2);
    EXPECT_NE(Chip("Active Vessla"), nullptr);
    EXPECT_EQ(search->catSearchId, "S7");
    EXPECT_EQ(GridIds(), (std::vector<std::string>{"a"}));
}

TEST_F(SearchTest, TheFilterRangeRoundsHalvesToEvenAndTheSlidersSearch02sLater) {
    // 10.5 shows the rounding: half to even gives 10, where half up would give 11. 199.5 gives 200
    // either way. The two sofas lie inside the lamps' range and come into play once the text chip
    // is gone.
    Catalogue(kTree, {{"a", 11, 10.5, "Lamp A", ""},
                      {"b", 11, 60, "Lamp B", ""},
                      {"c", 11, 199.5, "Lamp C", ""},
                      {"d", 11, 120, "Sofa D", ""},
                      {"e", 11, 20, "Sofa E", ""}});
    search->searchInputField->TypeText("lamp");
    s.Advance(0.5);
    Fix("lamp");
    EXPECT_TRUE(search->filterButtonBackground->gameObject().activeSelf());
    search->ToggleFilterMenu();
    EXPECT_TRUE(search->isFilterMenuActive);
    EXPECT_EQ(search->_absoluteMinPrice, 10);
    EXPECT_EQ(search->_absoluteMaxPrice, 200);
    EXPECT_EQ(search->_selectedMinPrice, 10);
    EXPECT_EQ(search->_selectedMaxPrice, 200);
    // The pointer is kept, because later slider moves rewrite the text of this same chip.
    auto* price = Chip("Active Price");
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->Tag, ActiveTagBehaviour::TagName::PRICE);
    EXPECT_EQ(price->Text(), search->currencyCode + " 10 - 200");
    EXPECT_EQ(search->_minLabel->text, search->currencyCode + " 10");

    // Locked while it opens; then the lowest price moves to 50 and is searched 0.2 s later.
    search->_minSlider->SetValue(30);
    EXPECT_EQ(search->_selectedMinPrice, 10) << "ignored while the menu opens";
    // Lets the menu finish opening; from here on the sliders take effect.
    s.Advance(0.3);
    queries.clear();
    search->_minSlider->SetValue(50);
    EXPECT_EQ(price->Text(), search->currencyCode + " 50 - 200");
    // 0.18 s is short of the 0.2 s delay, and the 0.04 s below brings it to 0.22 s.
    s.Advance(0.18);
    EXPECT_TRUE(queries.empty());
    s.Advance(0.04);
    // A price change searches the fixed term again, now within the price range. Lamp A at 10.5
    // falls below 50 and leaves the grid.
    EXPECT_EQ(queries, (std::vector<std::string>{"lamp"}));
    EXPECT_EQ(GridIds(), (std::vector<std::string>{"b", "c"}));

    // Dragging the lowest above the highest stops at it; the highest below the lowest stops at it.
    search->_maxSlider->SetValue(60);  // runs backwards: 200 - 60 + 10 = 150
    EXPECT_EQ(search->_selectedMaxPrice, 150);
    // 180 lies above the highest price of 150, so the lowest stops at 150.
    search->_minSlider->SetValue(180);
    EXPECT_EQ(search->_selectedMinPrice, 150);
    search->_minSlider->SetValue(50);
    // Reads as 200 - 190 + 10 = 20, which is below the lowest price of 50, so the highest stops at
    // 50.
    search->_maxSlider->SetValue(190);
    EXPECT_EQ(search->_selectedMaxPrice, 50);
    // Back to 200 - 60 + 10 = 150, so the removal steps below start from the range 50 to 150.
    search->_maxSlider->SetValue(60);
    s.Advance(0.3);

    // Removing the TEXT chip lists every product within the price range.
    search->ToggleFilterMenu();
    Chip("Active lamp")->OnRemoveActiveTag();
    s.Advance(1.5);
    // A single blank stands for a search without text, while the price range stays in force.
    // Within 50 to 150 lie only b at 60 and d at 120.
    EXPECT_EQ(search->searchSaved, " ");
    EXPECT_EQ(GridIds(), (std::vector<std::string>{"b", "d"}));
    // Removing the PRICE chip, the last, searches without prices and brings back the input with the
    // keyboard; its text is searched again 0.35 s later.
    Chip("Active Price")->OnRemoveActiveTag();
    // Early enough to see the search without prices, which lists all five, before the text left in
    // the input is searched again.
    s.Advance(0.15);
    EXPECT_FALSE(search->AddedPriceTag);
    EXPECT_EQ(GridIds().size(), 5u);
    // Now 0.55 s after the removal, so the 0.35 s wait is over and "lamp" has narrowed the grid to
    // its three products.
    s.Advance(0.4);
    EXPECT_EQ(GridIds(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(search->searchInputField->gameObject().activeSelf());
    EXPECT_TRUE(search->searchInputField->isFocused);
    EXPECT_EQ(search->ActiveTagCount(), 0);
}

TEST_F(SearchTest, OpeningTheFilterWithoutPricesKeepsTheLastRange) {
    Catalogue(kTree, {{"a", 11, 10, "Lamp", ""}});
    search->ProductPrices.clear();
    // The calls alternate between opening and closing. No range has been worked out yet at this
    // first opening, so both ends are 0.
    search->ToggleFilterMenu();
    EXPECT_EQ(search->_absoluteMinPrice, 0);
    EXPECT_EQ(search->_absoluteMaxPrice, 0);
    search->ToggleFilterMenu();
    search->ProductPrices = {5, 7};
    // Opening with the prices 5 and 7 sets the range. It is closed again and the prices cleared,
    // so the last opening can only show the range it kept.
    search->ToggleFilterMenu();
    search->ToggleFilterMenu();
    search->ProductPrices.clear();
    search->ToggleFilterMenu();
    EXPECT_EQ(search->_absoluteMinPrice, 5);
    EXPECT_EQ(search->_absoluteMaxPrice, 7);
}

TEST_F(SearchTest, TheEndOfEditingFixesTheTextUnlessTheSuggestionsScroll) {
    Catalogue(kTree, {{"a", 11, 10, "Lamp", ""}, {"b", 11, 20, "Lamp", ""}});
    auto* field = search->searchInputField.get();
    // The scrolling pass comes first because it must leave no chip; the second pass begins by
    // checking that there are none.
    for (bool scrolling : {true, false}) {
        SCOPED_TRACE(scrolling);
        field->ActivateInputField();
        field->TypeText("lamp");
        s.Advance(0.5);
        field->Submit();  // the keyboard closes: the field loses focus, the step runs 1 s later
        s.Advance(0.9);
        EXPECT_EQ(search->ActiveTagCount(), 0);
        // A scroll within the second after editing ends makes the pending step leave the text
        // alone, so browsing the suggestions does not fix a half-typed term.
        if (scrolling) search->OnChangeTagsScroller({0, 0});
        // 0.9 + 0.15 = 1.05 s, just past the 1 s after which the step runs.
        s.Advance(0.15);
        EXPECT_EQ(Chip("Active lamp") != nullptr, !scrolling);
    }
    // The scroll test closes the open menu, except during the 1 s after a price search.
    search->ToggleFilterMenu();
    s.Advance(0.3);
    // Starts a price search, due 0.2 s later. The menu has had 0.3 s to open by now, so the move
    // is not ignored.
    search->_minSlider->SetValue(search->_minSlider->maxValue);
    // The search ran at 0.2 s, so at 0.25 s the menu is held open. One more second gives 1.25 s,
    // past the end of the hold at 1.2 s.
    s.Advance(0.25);
    search->ToggleFilterMenuScrolling();
    EXPECT_TRUE(search->isFilterMenuActive);
    s.Advance(1);
    search->ToggleFilterMenuScrolling();
    EXPECT_FALSE(search->isFilterMenuActive);
}

TEST_F(SearchTest, EnteringTheSearchTracksItsStartAndLeavingClosesTheKeyboard025sLater) {
    EXPECT_TRUE(search->FsmSearch->IsCurrentState("FsmSearchEnter"));
    search->searchInputField->ActivateInputField();
    search->FsmSearch->SwitchState("FsmSearchExit");
    // 14 frames are 0.233 s, still before the 0.25 s; two more make 0.267 s.
    s.StepFrames(14);
    EXPECT_TRUE(search->searchInputField->isFocused);
    s.StepFrames(2);
    EXPECT_FALSE(search->searchInputField->isFocused);
    // Drops the events sent so far, so the last one checked below comes from entering the search
    // again.
    analytics.Clear();
    search->MoveToSearchTab();
    // Must stop the test when nothing was recorded, since back() on an empty list is undefined.
    ASSERT_FALSE(analytics.events().empty());
    EXPECT_TRUE(analytics.events().back().view());
    EXPECT_EQ(analytics.events().back().Get("content_event"), "search_start");
}

TEST_F(SearchTest, ClearingRemovesEveryChipEmptiesTheInputAndClosesTheMenu) {
    Catalogue(kTree, {{"a", 11, 10, "Lamp", ""}, {"b", 11, 20, "Lamp", ""}});
    search->searchInputField->TypeText("lamp");
    s.Advance(0.5);
    Fix("lamp");
    search->ToggleFilterMenu();
    s.Advance(0.3);
    // With a term in place the button shows the cross; the plain search icon must return once all
    // is cleared.
    EXPECT_EQ(search->_searchButtonImage->sprite, search->_searchIconX);
    // One call empties the input and the other deals with the chips and the menu. The price chip,
    // which came with opening the menu, has to go too, and so its flag AddedPriceTag.
    search->ClearSearchInput();
    search->ClearSearchFiltersHelper();
    s.Advance(1);
    EXPECT_EQ(search->ActiveTagCount(), 0);
    EXPECT_FALSE(search->isFilterMenuActive);
    EXPECT_FALSE(search->AddedPriceTag);
    EXPECT_EQ(search->searchInputField->text, "");
    EXPECT_EQ(search->_searchButtonImage->sprite, search->_searchIcon);
}

}  // namespace
}  // namespace zelto::test
