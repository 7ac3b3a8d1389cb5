#pragma once

// Audio playback without a sound device: clips are read from the built-in resources and every source
// records what it plays (clip, pitch, volume, delay, time) into the running engine's audio log, which
// tests and the trace read. A voice lasts for its clip's length divided by the pitch. Main thread only.

#include "engine/Component.h"
#include "engine/Event.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
public:
    std::string name;   // the resource's file name without folder and extension
    double length = 0;  // seconds; 0 when the file's format is not known
    int frequency = 0;
    int channels = 0;

    // A clip from the built-in resources ("Sounds/generic_tap" finds "Sounds/generic_tap.wav"); null when missing.
    static std::shared_ptr<AudioClip> Load(std::string_view resource);
    // Reads the length of a RIFF WAVE file; other data gives a clip of unknown length.
    static std::shared_ptr<AudioClip> FromBytes(std::string name, const std::vector<uint8_t>& bytes);
    // The bytes of a RIFF WAVE file of `seconds` of 16-bit PCM silence: the stand-in sound files.
    static std::string SilentWave(double seconds, uint32_t frequency = 8000, uint16_t channels = 1);
};

struct AudioRecord {
    enum class Kind { Play, PlayOneShot, Stop };
    Kind kind = Kind::Play;
    std::string clip;    // empty for Stop
    std::string source;  // the source's object name
    float pitch = 1;
    float volume = 1;
    double delay = 0;
    double time = 0;  // unscaled engine time of the request
};

class AudioSource : public Behaviour {
    ENGINE_COMPONENT(AudioSource)

public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;

    void Play();
    void PlayDelayed(double delay);
    // Plays a clip over whatever plays already; the voice's volume is the source's times the scale.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1);
    void Stop();
    bool isPlaying() const;

private:
    bool CanPlay();
    void Record(AudioRecord::Kind kind, const AudioClip* clip, float volume, double delay);
    // Unscaled times at which the source's own clip and each one-shot end.
    double clipEnd_ = -1;
    std::vector<double> oneShotsEnd_;
};

class AudioLog {
public:
    static const std::vector<AudioRecord>& Records();
    static void Clear();
    // Raised with every record as it is made.
    static Event<void(const AudioRecord&)>& OnRecord();
};

}  // namespace engine
