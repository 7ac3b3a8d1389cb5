#pragma once

// The app's short sound effects. Callers name a sound by SoundType with pitch, volume and a delay; every
// sound plays once through the one audio source on the manager's object, overlapping freely, and the
// mute switch of the settings screen silences them all. Clips come from the built-in resources
// ("Sounds/" plus a name) when the manager starts. Scene singleton; main thread.

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Routine.h"

#include <array>
#include <memory>
#include <string_view>

namespace zelto {

class SoundManager : public engine::Behaviour {
    ENGINE_COMPONENT(SoundManager)

public:
    enum class SoundType {
        None = 0,
        ChatGeneric = 1,
        ChatHappy = 2,
        ChatHello = 3,
        ChatAnswerAppear1 = 4,
        ChatAnswerAppear2 = 5,
        FurnitureAppear = 6,
        GenericTap = 7,
        OpenPalette = 8,
        PickColor1 = 9,
        PlaceItemMediumHeavy = 10,
        ProductOverlay = 11,
        SaveRoom = 12,
        TickSound = 13,
        UserMessage = 14,
        ScanStart = 15,
        ScanComplete = 16,
        FavouriteProduct = 17,
        UnfavouriteProduct = 18,
        SnapPicture = 19,
        RecordingStart = 20,
        RecordingStop = 21,
        SelectedProduct = 22,
        ReleaseProduct = 23,
        RemoveProduct = 24,
    };
    static constexpr int kSoundTypeCount = 25;

    static inline SoundManager* instance = nullptr;
    // The audio source every sound plays through, taken when the manager starts.
    static inline engine::Ref<engine::AudioSource> audioSrc;

    SoundType previousClip = SoundType::None;

    bool SoundActive() const { return _soundActive; }
    void SetSoundActive(bool active) { _soundActive = active; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void PlaySound(SoundType clip, float Pitch, float Volume, float delay);
    void StartSound(SoundType clip, float pitch, float volume, float delay) { PlaySound(clip, pitch, volume, delay); }

    engine::Routine FadeOut(engine::Ref<engine::AudioSource> audioSource, float FadeTime);
    engine::Routine FadeIn(engine::Ref<engine::AudioSource> audioSource, float FadeTime);

    // The type's name ("GenericTap") and its built-in resource ("Sounds/generic_tap"; empty for None).
    static std::string_view Name(SoundType type);
    static std::string_view Resource(SoundType type);
    // The loaded clip of a type, or null.
    std::shared_ptr<engine::AudioClip> Clip(SoundType type) const;

private:
    void Play(SoundType type, SoundType requestedBefore);

    bool _soundActive = true;
    std::array<std::shared_ptr<engine::AudioClip>, kSoundTypeCount> clips_;
};

}  // namespace zelto
