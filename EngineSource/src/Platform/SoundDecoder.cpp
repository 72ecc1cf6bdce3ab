// Whole-file decoding through libsndfile.

#include "Platform/SoundDecoder.h"

#include "Platform/FileSystem.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace Platform
{
    namespace
    {
        constexpr sf_count_t READ_CHUNK_FRAMES = 4096;
        constexpr int MAX_KEPT_CHANNELS = 2;
        // Rates outside this range are no audio a player can hear; they would also make the
        // mixer's resampling step overflow.
        constexpr int MIN_SAMPLE_RATE = 1000;
        constexpr int MAX_SAMPLE_RATE = 384000;

        // Largest sound file read: ten minutes of 16-bit stereo at 48 kHz is 110 MiB.
        constexpr std::uint64_t MAX_SOUND_FILE_BYTES = 256ull * 1024 * 1024;

        struct FileCloser
        {
            void operator()(SNDFILE* file) const { sf_close(file); }
        };

        std::uint32_t ReadLe32(const unsigned char* p)
        {
            return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
        }

        // libsndfile shortens a RIFF data chunk that runs past the end of the file and reads
        // on; a cut-off file must not play half a sound. True when the bytes are RIFF/WAVE and
        // a chunk claims more bytes than the file holds. A size of 0 or 0xFFFFFFFF (a stream
        // written without its length) is not a claim.
        bool IsTruncatedRiff(const std::string& bytes)
        {
            const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
            const std::uint64_t size = bytes.size();
            if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
                return false;
            for (std::uint64_t offset = 12; offset + 8 <= size;)
            {
                const std::uint32_t length = ReadLe32(data + offset + 4);
                if (length == 0 || length == 0xFFFFFFFFu)
                    return false;
                if (offset + 8 + length > size)
                    return true;
                offset += 8 + static_cast<std::uint64_t>(length) + (length & 1);
            }
            return false;
        }

        // The file's bytes as a libsndfile virtual file.
        struct MemoryFile
        {
            const std::string& bytes;
            sf_count_t position = 0;
        };

        sf_count_t MemoryLength(void* user)
        {
            return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
        }

        sf_count_t MemorySeek(sf_count_t offset, int whence, void* user)
        {
            auto* file = static_cast<MemoryFile*>(user);
            const sf_count_t size = static_cast<sf_count_t>(file->bytes.size());
            sf_count_t target = offset;
            if (whence == SEEK_CUR)
                target += file->position;
            else if (whence == SEEK_END)
                target += size;
            if (target < 0 || target > size)
                return -1;
            file->position = target;
            return target;
        }

        sf_count_t MemoryRead(void* out, sf_count_t count, void* user)
        {
            auto* file = static_cast<MemoryFile*>(user);
            const sf_count_t left = static_cast<sf_count_t>(file->bytes.size()) - file->position;
            const sf_count_t taken = std::max<sf_count_t>(0, std::min(count, left));
            std::memcpy(out, file->bytes.data() + file->position, static_cast<std::size_t>(taken));
            file->position += taken;
            return taken;
        }

        sf_count_t MemoryWrite(const void*, sf_count_t, void*)
        {
            return 0;
        }

        sf_count_t MemoryTell(void* user)
        {
            return static_cast<MemoryFile*>(user)->position;
        }
    }

    DecodeStatus DecodeSoundFile(const std::string& path, DecodedSound& out, std::string& error)
    {
        std::string bytes;
        const FileRead read = ReadWholeFile(path, MAX_SOUND_FILE_BYTES, bytes);
        if (read != FileRead::Read)
        {
            error = FileReadProblem(read, MAX_SOUND_FILE_BYTES);
            return read == FileRead::NotFound     ? DecodeStatus::NOT_FOUND
                   : read == FileRead::NotRegular ? DecodeStatus::NOT_REGULAR
                   : read == FileRead::TooLarge   ? DecodeStatus::TOO_LARGE
                                                  : DecodeStatus::BAD_FILE;
        }
        if (IsTruncatedRiff(bytes))
        {
            error = "truncated: a chunk runs past the end of the file";
            return DecodeStatus::BAD_FILE;
        }
        SF_INFO info;
        std::memset(&info, 0, sizeof(info));
        SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
        MemoryFile memory{bytes};
        std::unique_ptr<SNDFILE, FileCloser> file(sf_open_virtual(&io, SFM_READ, &info, &memory));
        if (!file)
        {
            error = sf_strerror(nullptr);
            return DecodeStatus::BAD_FILE;
        }
        if (info.channels < 1 || info.samplerate < MIN_SAMPLE_RATE || info.samplerate > MAX_SAMPLE_RATE)
        {
            error = "unsupported channel count or sample rate";
            return DecodeStatus::BAD_FILE;
        }
        const int kept = std::min(info.channels, MAX_KEPT_CHANNELS);
        std::vector<float> chunk(static_cast<std::size_t>(READ_CHUNK_FRAMES) * info.channels);
        // The header's frame count is a claim, not a size to reserve: memory follows what decodes.
        std::vector<float> samples;
        std::uint64_t frames = 0;
        // Compressed streams report an estimated length: read until the decoder gives no more.
        for (;;)
        {
            const sf_count_t got = sf_readf_float(file.get(), chunk.data(), READ_CHUNK_FRAMES);
            if (got <= 0)
                break;
            if (samples.size() + static_cast<std::uint64_t>(got) * kept > MAX_DECODED_SAMPLES)
            {
                error = "it decodes to more than " + std::to_string(MAX_DECODED_SAMPLES) +
                        " samples (ten minutes of stereo at 48 kHz)";
                return DecodeStatus::TOO_LARGE;
            }
            for (sf_count_t f = 0; f < got; ++f)
                for (int c = 0; c < kept; ++c)
                    samples.push_back(chunk[static_cast<std::size_t>(f) * info.channels + c]);
            frames += static_cast<std::uint64_t>(got);
        }
        if (sf_error(file.get()) != SF_ERR_NO_ERROR)
        {
            error = sf_strerror(file.get());
            return DecodeStatus::BAD_FILE;
        }
        const bool exactLength = (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG;
        if (exactLength && info.frames > 0 && frames < static_cast<std::uint64_t>(info.frames))
        {
            error = "truncated: " + std::to_string(frames) + " of " + std::to_string(info.frames) + " frames";
            return DecodeStatus::BAD_FILE;
        }
        if (frames == 0)
        {
            error = "no sound data";
            return DecodeStatus::BAD_FILE;
        }
        out.samples = std::move(samples);
        out.frames = frames;
        out.channels = kept;
        out.sampleRate = info.samplerate;
        return DecodeStatus::OK;
    }
}
