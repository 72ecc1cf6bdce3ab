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

        struct FileCloser
        {
            void operator()(SNDFILE* file) const { sf_close(file); }
        };

        std::uint32_t ReadLe32(const unsigned char* p)
        {
            return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
        }

        // libsndfile shortens a RIFF data chunk that runs past the end of the file and reads
        // on; a cut-off file must not play half a sound. True when the file is RIFF/WAVE and
        // a chunk claims more bytes than the file holds. A size of 0 or 0xFFFFFFFF (a stream
        // written without its length) is not a claim.
        bool IsTruncatedRiff(const std::string& path)
        {
            std::FILE* file = std::fopen(path.c_str(), "rb");
            if (file == nullptr)
                return false;
            std::fseek(file, 0, SEEK_END);
            const long size = std::ftell(file);
            std::fseek(file, 0, SEEK_SET);
            unsigned char header[12];
            bool truncated = false;
            if (size >= 12 && std::fread(header, 1, 12, file) == 12 && std::memcmp(header, "RIFF", 4) == 0 &&
                std::memcmp(header + 8, "WAVE", 4) == 0)
            {
                long offset = 12;
                unsigned char chunk[8];
                while (offset + 8 <= size && std::fseek(file, offset, SEEK_SET) == 0 &&
                       std::fread(chunk, 1, 8, file) == 8)
                {
                    const std::uint32_t length = ReadLe32(chunk + 4);
                    if (length == 0 || length == 0xFFFFFFFFu)
                        break;
                    if (offset + 8 + static_cast<long>(length) > size)
                    {
                        truncated = true;
                        break;
                    }
                    offset += 8 + static_cast<long>(length) + (length & 1);
                }
            }
            std::fclose(file);
            return truncated;
        }
    }

    DecodeStatus DecodeSoundFile(const std::string& path, DecodedSound& out, std::string& error)
    {
        const std::string native = NormalizePath(path);
        if (!FileExists(native))
        {
            error = "file not found";
            return DecodeStatus::NOT_FOUND;
        }
        if (IsTruncatedRiff(native))
        {
            error = "truncated: a chunk runs past the end of the file";
            return DecodeStatus::BAD_FILE;
        }
        SF_INFO info;
        std::memset(&info, 0, sizeof(info));
        std::unique_ptr<SNDFILE, FileCloser> file(sf_open(native.c_str(), SFM_READ, &info));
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
        std::vector<float> samples;
        if (info.frames > 0)
            samples.reserve(static_cast<std::size_t>(info.frames) * kept);
        std::uint64_t frames = 0;
        // Compressed streams report an estimated length: read until the decoder gives no more.
        for (;;)
        {
            const sf_count_t got = sf_readf_float(file.get(), chunk.data(), READ_CHUNK_FRAMES);
            if (got <= 0)
                break;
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
