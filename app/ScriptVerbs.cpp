/*
 * Supplies the verb forms of a session script as one fixed table, and the help text made from it.
 * ScriptVerbForms hands out the table by reference, and ScriptVerbsHelp walks it row by row,
 * setting each form in a left column with its note to the right. Nothing changes the table once it
 * is built, so the help follows its order and a new row shows up there without further work.
 */
#include "app/ScriptVerbs.h"

namespace zelto::app {

// Each row pairs a form with a note. In a form, capital words stand for values, square brackets
// hold what may be left out and a bar separates alternatives. Several rows may begin with the same
// word, as "pick N" and "pick cancel" do, so the first word alone does not identify a row. The
// handlers check their words themselves, so a changed form needs its handler and usage message
// changed too.
const std::vector<sim::VerbForm>& ScriptVerbForms() {
    static const std::vector<sim::VerbForm> kForms = {
        // Time.
        {"wait DURATION", "simulated time goes on"},
        {"until view NAME DURATION", "until a state machine is in the view NAME; fails after DURATION"},
        {"until scan STATE DURATION", "until the floor scan is in STATE (SCANNED, RESETSCAN, ...)"},
        {"pause", "the app goes to the background"},
        {"resume", "and comes back"},
        {"quit", "the script ends here"},
        // Fingers and keys.
        {"tap NAME", "a tap on the item NAME on the screen (or on a model's button in the room)"},
        {"hold NAME DURATION", "a finger held on the item"},
        {"touch X Y", "a tap on a point of the screen (pixels, from bottom left)"},
        {"drag X1 Y1 X2 Y2 DURATION", "one finger from one point to another"},
        {"twist DEGREES DURATION", "two fingers turn about the centre"},
        {"pinch FACTOR DURATION", "two fingers spread (above 1) or close (below 1) about the centre"},
        {"swipe NAME DX DY DURATION", "a finger from the item's centre, moved by DX DY pixels"},
        {"scroll NAME DY", "a drag of the item by DY pixels in half a second"},
        {"type NAME \"text\" [open]", "the field's text typed a key every 0.1 s; open keeps the keyboard up"},
        {"submit NAME", "the keyboard's done key: the field's editing ends"},
        {"link NAME N", "a tap on the label's link number N, counted from 0"},
        {"choose NAME N", "option N of a dropdown, or of the suggestions under a field"},
        {"pick N", "entry N of the open list picker"},
        {"pick cancel", "the open list picker closed"},
        {"back", "the phone's back key"},
        {"shake", "the phone shaken"},
        {"orientation portrait|upside-down|left|right|face-up|face-down", "the way the phone is held"},
        // The app's entries, as a user reaches them from elsewhere.
        {"place PRODUCTID", "a product of the catalogue chosen as from a list"},
        {"deeplink \"TEXT\"", "a link that opens the app (\"openproduct: ID\", \"openhighlight: KEY\")"},
        {"view NAME", "the main view switched to NAME"},
        {"favorite PRODUCTID", "the product marked as a favourite"},
        {"swap N", "product N of the product-type drawer's open tab takes the placed one's place"},
        {"bag add PRODUCTID [N]", "N of the product into the shopping bag (1 when not given)"},
        {"bag quantity PRODUCTID N", "the bag row's quantity changed"},
        {"bag remove PRODUCTID", "the bag row removed"},
        {"feedback TAG", "the feedback form, opened as the screen TAG opens it"},
        // The phone and its camera.
        {"camera look YAW PITCH DURATION", "the phone turned to YAW and PITCH degrees"},
        {"camera move DX DY DZ DURATION", "the phone carried by DX DY DZ metres"},
        {"camera cover DURATION", "the camera covered"},
        {"camera allow", "the camera permission prompt (or the app's settings page) allows"},
        {"camera deny [forever]", "or denies, with \"don't ask again\""},
        {"tracking lost [motion|features|dark] DURATION", "a loss of tracking, for the reason the AR service gives"},
        {"network wifi|carrier|mobile|none", "the network the phone reports"},
        // Answers to what the phone shows.
        {"answer yes|no|ok|close", "to the native dialog shown last"},
        {"page \"MESSAGE\"", "a message from the page in the web view (\"accept\", \"back\")"},
        {"pay ok|fail", "the payment screen's answer to the checkout"},
        {"pay say \"TEXT\"", "a message of the payment screen"},
        // The second phone of a shared session.
        {"peer appear [CONNECTIONID [NAME]]", "the other phone comes near (a client of an outside hub by its id)"},
        {"peer ask", "the other phone asks the hub for a session first, so that it hosts"},
        {"peer step N", "the other phone passes explanation N"},
        {"peer host X Z", "the other phone, as the host, hosts its anchor at X Z metres"},
        {"peer join", "the other phone resolves the anchor and joins"},
        {"peer place GLOBALID X Z", "the other phone places a product at X Z metres"},
        {"peer move X Z", "and moves it"},
        {"peer look", "the other phone traces where it sees this phone's products"},
        {"peer leave", "the other phone leaves"},
        // Pictures.
        {"snapshot NAME", "a picture of the screen (with --snapshots)"},
    };
    // The table is a function-local static, built on the first call, so the reference stays good
    // after the return and callers need not copy it.
    return kForms;
}

std::string ScriptVerbsHelp() {
    // The notes start after 38 characters, counted with the two leading spaces of the line.
    constexpr size_t kColumn = 38;
    std::string out;
    for (const auto& [form, note] : ScriptVerbForms()) {
        std::string line = "  " + std::string(form);
        if (!note.empty()) {
            // Padding is used while it leaves at least two spaces. "tap NAME" makes a line of 10
            // characters and gets 28 spaces; a line of 36 gets two. From 37 on the column is given
            // up and two spaces follow the form, which also keeps the unsigned subtraction from
            // wrapping.
            line += line.size() + 1 < kColumn ? std::string(kColumn - line.size(), ' ') : "  ";
            line += note;
        }
        out += line + "\n";
    }
    return out;
}

}  // namespace zelto::app
