/*
 * Checks what taking hold of an object does to the hub's active container, to the ground state of
 * the containers and to the view of the main state machine. The scene struct builds the hub, the
 * machine with three states, the controller and two containers, and the cases then call
 * ToggleManupulation directly, without touches or picking. A transform starts a manipulation and
 * null ends it. The last case checks that the static instance survives a second controller.
 */
#include "placement/ObjectManipulationController.h"

#include "ar/RoomRelocalizeManualCont.h"
#include "core/FiniteStateMachine.h"
#include "core/HideAllView.h"
#include "core/TilkController.h"
#include "placement/FloatView.h"
#include "placement/ProductObjectContainer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

// A hub with a main machine, the manipulation controller and two containers: A (maybe active) and C (the
// one taken hold of). C starts on the ground so that lifting it shows.
struct ManipulationScene {
    SteppedScene s;
    TilkController* hub = nullptr;
    FiniteStateMachine* fsm = nullptr;
    ObjectManipulationController* manipulation = nullptr;
    ProductObjectContainer* a = nullptr;
    ProductObjectContainer* c = nullptr;

    // The state object is named after its type, the same name that the cases later pass to
    // SwitchState and IsCurrentState.
    template <class S>
    S* AddState(engine::GameObject& machine) {
        return s.Create(std::string(S::StaticTypeName()), &machine).template AddComponent<S>();
    }

    ManipulationScene(const std::string& nameA, const std::string& nameC) {
        hub = &s.CreateHub();
        auto& machine = s.Create("FSM", &hub->gameObject());
        fsm = machine.AddComponent<FiniteStateMachine>();
        // The start state is HideAllView, so a case that begins there needs no switch.
        fsm->StartState = AddState<HideAllView>(machine);
        AddState<FloatView>(machine);
        AddState<RoomRelocalizeManualCont>(machine);
        hub->FSM = fsm;
        auto& models = s.Create("Models");
        manipulation = models.AddComponent<ObjectManipulationController>();
        a = s.Create(nameA, &models).AddComponent<ProductObjectContainer>();
        c = s.Create(nameC, &models).AddComponent<ProductObjectContainer>();
        // The scene is loaded and stepped once before C is grounded, so the components have
        // started by then. A is left as it came, off the ground, which is what makes its grounding
        // visible in the cases.
        s.Load();
        s.StepFrames(1);
        c->SetOnGround(true);
    }
};

TEST(ObjectManipulationControllerTest, TakingHoldOfAContainerGroundsTheOtherAndLiftsIt) {
    struct Case {
        const char* name;
        std::string active;  // "", "A" or "C"
        std::string view;    // where the main machine stands
        std::string viewAfter;
        bool aGrounded, cLifted;
    };
    // C is lifted and FloatView entered unless C is already active, or a room is being re-opened
    // with nothing active. The last two rows differ in the active container alone: with A active,
    // the same re-opening view gives way to FloatView, A is grounded and C lifted.
    const std::vector<Case> cases = {
        {"nothing active", "", "HideAllView", "FloatView", false, true},
        {"another active", "A", "HideAllView", "FloatView", true, true},
        {"already active", "C", "HideAllView", "HideAllView", false, false},
        {"re-opening a room", "", "RoomRelocalizeManualCont", "RoomRelocalizeManualCont", false, false},
        {"another active while re-opening", "A", "RoomRelocalizeManualCont", "FloatView", true, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh scene per row keeps the active container and the view of one row from leaking
        // into the next.
        ManipulationScene w("POC(Clone)", "POC(Clone)");
        if (k.view != "HideAllView") w.fsm->SwitchState(k.view);
        if (k.active == "A") w.hub->SetActiveProductObjectContainer(w.a);
        if (k.active == "C") w.hub->SetActiveProductObjectContainer(w.c);

        w.manipulation->ToggleManupulation(&w.c->transform());
        EXPECT_EQ(w.manipulation->ManipulatedObject(), &w.c->transform());
        EXPECT_TRUE(w.manipulation->IsManipulating());
        EXPECT_EQ(w.hub->ActiveProductObjectContainer(), w.c);
        EXPECT_TRUE(w.fsm->IsCurrentState(k.viewAfter));
        EXPECT_EQ(w.a->OnGround(), k.aGrounded);
        // C starts on the ground, so false here means it was left there.
        EXPECT_EQ(!w.c->OnGround(), k.cLifted);

        // Null ends the manipulation but is not a deselection: the hub must still name C
        // afterwards.
        w.manipulation->ToggleManupulation(nullptr);
        EXPECT_EQ(w.manipulation->ManipulatedObject(), nullptr);
        EXPECT_FALSE(w.manipulation->IsManipulating());
        EXPECT_EQ(w.hub->ActiveProductObjectContainer(), w.c) << "ending keeps the active container";
    }
}

// An object without a container clears the hub's active one (after grounding it) and lifts nothing.
TEST(ObjectManipulationControllerTest, AnObjectWithoutContainerGroundsTheActiveOneOnly) {
    ManipulationScene w("A", "C");
    auto& plain = w.s.Create("Plain");
    // A is active but still off the ground here, so finding it grounded below proves that the call
    // did it.
    w.hub->SetActiveProductObjectContainer(w.a);
    w.manipulation->ToggleManupulation(&plain.transform());
    EXPECT_TRUE(w.a->OnGround());
    EXPECT_EQ(w.hub->ActiveProductObjectContainer(), nullptr);
    EXPECT_EQ(w.manipulation->ManipulatedObject(), &plain.transform());
    EXPECT_TRUE(w.fsm->IsCurrentState("FloatView"));
}

TEST(ObjectManipulationControllerTest, ASecondControllerLogsAnErrorAndDoesNotTakeOver) {
    LogCapture log;
    ManipulationScene w("A", "C");
    // The first controller already holds the static instance, so the newcomer must report the
    // error and leave the instance alone.
    auto* second = w.s.Create("Models 2").AddComponent<ObjectManipulationController>();
    w.s.StepFrames(1);
    EXPECT_EQ(ObjectManipulationController::instance, w.manipulation);
    EXPECT_TRUE(log.Contains("Only one instance of this class is allowed."));
    // Destroying the rejected controller must not clear the instance, which belongs to the first
    // one.
    w.s.scene().Destroy(*second);
    w.s.StepFrames(1);
    EXPECT_EQ(ObjectManipulationController::instance, w.manipulation);
}

}  // namespace
}  // namespace zelto::test
