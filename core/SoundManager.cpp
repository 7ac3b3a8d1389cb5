/*
 * Loads one clip per sound type and plays requests through a shared audio source after a delay.
 * Awake claims the static instance, Start then loads the clips and takes the source, and OnDestroy
 * releases both statics. PlaySound sets up the source and starts a timer whose end calls Play,
 * which drops certain repeats before the clip is heard.
 */
#include "core/SoundManager.h"

#include "core/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace zelto {
namespace {

struct SoundEntry {
    std::string_view name;
    std::string_view resource;
};

// Indexed by the numeric value of SoundType, so the rows must keep the order of the enum.
constexpr std::array<SoundEntry, SoundManager::kSoundTypeCount> kSounds = {{
    {"None", ""},
    {"ChatGeneric", "Sounds/bot_generic"},
    {"ChatHappy", "Sounds/bot_happy"},
    {"ChatHello", "Sounds/bot_hello"},
    {"ChatAnswerAppear1", "Sounds/chat_answer_appear_1"},
    {"ChatAnswerAppear2", "Sounds/chat_answer_appear_2"},
    {"FurnitureAppear", "Sounds/furniture_appear"},
    {"GenericTap", "Sounds/generic_tap"},
    {"OpenPalette", "Sounds/palette_open"},
    {"PickColor1", "Sounds/pick_color_1"},
    {"PlaceItemMediumHeavy", "Sounds/place_medium_heavy"},
    {"ProductOverlay", "Sounds/product_overlay_tap"},
    {"SaveRoom", "Sounds/save_room"},
    {"TickSound", "Sounds/Timing_tick"},
    {"UserMessage", "Sounds/user_message"},
    {"ScanStart", "Sounds/room_scan_start"},
    {"ScanComplete", "Sounds/room_scan_complete"},
    {"FavouriteProduct", "Sounds/favourite_product"},
    {"UnfavouriteProduct", "Sounds/generic_tap"},
    {"SnapPicture", "Sounds/picture_snap"},
    {"RecordingStart", "Sounds/rec_start"},
    {"RecordingStop", "Sounds/rec_stop"},
    {"SelectedProduct", "Sounds/select_product"},
    {"ReleaseProduct", "Sounds/release_product"},
    {"RemoveProduct", "Sounds/remove_product"},
}};

// None is rejected along with values out of range: 0 and 25 fail, 1 to 24 pass.
bool Known(SoundManager::SoundType type) {
    int i = static_cast<int>(type);
    return i > 0 && i < SoundManager::kSoundTypeCount;
}

}  // namespace

// Unlike Resource, this accepts None and returns its name; a value out of range gives an empty
// view.
std::string_view SoundManager::Name(SoundType type) {
    int i = static_cast<int>(type);
    return i >= 0 && i < kSoundTypeCount ? kSounds[i].name : std::string_view();
}

std::string_view SoundManager::Resource(SoundType type) {
    return Known(type) ? kSounds[static_cast<int>(type)].resource : std::string_view();
}

std::shared_ptr<engine::AudioClip> SoundManager::Clip(SoundType type) const {
    return Known(type) ? clips_[static_cast<int>(type)] : nullptr;
}

void SoundManager::Awake() {
    if (instance && instance != this) {
        Debug::LogError()("Only one instance of this class is allowed.");
        return;
    }
    instance = this;
}

void SoundManager::Start() {
    if (instance != this) return;  // a second manager stays silent
    for (int i = 1; i < kSoundTypeCount; ++i) clips_[i] = engine::AudioClip::Load(kSounds[i].resource);
    audioSrc = GetComponent<engine::AudioSource>();
}

// A rejected second manager must not clear the statics that the registered one still uses.
void SoundManager::OnDestroy() {
    if (instance != this) return;
    instance = nullptr;
    audioSrc = nullptr;
}

void SoundManager::PlaySound(SoundType clip, float Pitch, float Volume, float delay) {
    if (!_soundActive) return;
    if (!audioSrc) {
        Debug::LogError()("You forgot an audioSrc");
        return;
    }
    // Pitch and volume belong to the shared source: they change for what still plays on it too.
    audioSrc->pitch = Pitch;
    audioSrc->volume = Volume;
    // The previous request is captured now, because other requests may overwrite previousClip
    // before the delay runs out.
    SoundType before = previousClip;
    previousClip = clip;
    engine::Ref<SoundManager> self(this);
    // The tween changes nothing and serves as a timer; the reference is tested at its end because
    // the manager may be gone by then.
    engine::Tweens::Float([](float) {}, 0.f, 1.f, delay).SetTarget(*this).OnComplete([self, clip, before] {
        if (self) self->Play(clip, before);
    });
}

void SoundManager::Play(SoundType type, SoundType requestedBefore) {
    if (!Known(type) || !audioSrc) return;
    // These two rules compare requests, not sounds heard: SelectedProduct requested directly after
    // ProductOverlay is dropped, so one tap sound is not followed by another.
    if (type == SoundType::ScanStart && requestedBefore == SoundType::ScanStart) return;
    if (type == SoundType::SelectedProduct && requestedBefore == SoundType::ProductOverlay) return;
    auto clip = clips_[static_cast<int>(type)];
    if (!clip) return;
    // The fade lowers the shared source over the clip's length, so whatever else plays on it fades
    // too.
    if (type == SoundType::ScanComplete) {
        audioSrc->clip = clip;
        StartCoroutine(FadeOut(audioSrc, static_cast<float>(clip->length)));
    }
    audioSrc->PlayOneShot(clip);
}

engine::Routine SoundManager::FadeOut(engine::Ref<engine::AudioSource> audioSource, float FadeTime) {
    if (!audioSource) co_return;
    float startVolume = audioSource->volume;
    while (audioSource && audioSource->volume > 0) {
        // A zero fade time silences at once rather than dividing by zero.
        float step =
            FadeTime > 0 ? startVolume * static_cast<float>(engine::Time::deltaTime()) / FadeTime : audioSource->volume;
        audioSource->volume -= step;
        if (audioSource->volume > 0) co_await engine::NextFrame();
    }
    if (!audioSource) co_return;
    // Stopping comes before the volume is restored, or what still plays would be heard again at
    // full level.
    audioSource->Stop();
    audioSource->volume = startVolume;
}

engine::Routine SoundManager::FadeIn(engine::Ref<engine::AudioSource> audioSource, float FadeTime) {
    if (!audioSource) co_return;
    audioSource->volume = 0;
    audioSource->Play();
    while (audioSource && audioSource->volume < 1) {
        // The volume rises by 0.2 per FadeTime, so a FadeTime of 1 reaches full volume after about
        // 5 seconds.
        float step = FadeTime > 0 ? 0.2f * static_cast<float>(engine::Time::deltaTime()) / FadeTime : 1.f;
        audioSource->volume += step;
        if (audioSource->volume < 1) co_await engine::NextFrame();
    }
    if (audioSource) audioSource->volume = 1;
}

}  // namespace zelto
