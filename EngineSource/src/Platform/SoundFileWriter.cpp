/*
 * Encodes interleaved float samples as WAV or MP3 through libsndfile, with success reported only
 * after encoding, closing and renaming have all worked.
 */
#include "Platform/SoundFileWriter.h"

#include <sndfile.h>

#include <cstdio>
#include <cstring>

namespace Platform
{
    bool WriteSoundFile(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate,
                        SoundFileKind kind)
    {
        if (channels <= 0)
            return false;
        SF_INFO info;
        std::memset(&info, 0, sizeof(info));
        info.channels = channels;
        info.samplerate = sampleRate;
        switch (kind)
        {
        case SoundFileKind::WAV_FLOAT: info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT; break;
        case SoundFileKind::WAV_PCM16: info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16; break;
        case SoundFileKind::MP3: info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III; break;
        }
        // Written beside the file and renamed over it, so a failed write leaves the old one.
        const std::string temporary = path + ".tmp";
        SNDFILE* file = sf_open(temporary.c_str(), SFM_WRITE, &info);
        if (file == nullptr)
            return false;
        // Integer division drops an incomplete last frame: 7 stereo samples give 3 frames. An
        // empty vector gives 0.
        const sf_count_t frames = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
        const sf_count_t written = sf_writef_float(file, samples.data(), frames);
        // The order counts: closing flushes what is still buffered, so its result is part of the
        // write, and the rename is reached only when the close succeeded and every frame was
        // accepted.
        if (sf_close(file) != 0 || written != frames || std::rename(temporary.c_str(), path.c_str()) != 0)
        {
            std::remove(temporary.c_str());
            return false;
        }
        return true;
    }
}
