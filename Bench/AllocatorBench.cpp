// The engine's allocators against the system's malloc/free on the same allocation patterns.

#include "Memory/FreelistAllocator.h"
#include "Memory/LinearAllocator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

namespace
{
    constexpr std::uint64_t STORE_CAPACITY = 262144;
    constexpr std::uint8_t PACKET_ALIGNMENT = 8;
    // One world's timing packet (34 records of 32 bytes, 8 header bytes, one per-world byte) and the
    // frame-time float: the packets the editor store rewrites every frame.
    constexpr std::uint64_t PER_FRAME_PACKETS[] = {32 * 34 + 8 + 1, 4};
    // Packets written at start-up or on request that stay alive beside them.
    constexpr std::uint64_t LONG_LIVED_PACKETS[] = {1, 8, 16, 28, 32, 24, 8, 24, 488, 248,
                                                    1208, 128, 12, 12, 4, 24, 40, 32, 2, 16};

    // The heap's side of each pattern, so that both sides make the same calls.
    struct SystemHeap
    {
        void* Allocate(std::uint64_t size) { return std::malloc(size); }
        void Deallocate(void* p) { std::free(p); }
    };

    struct FreelistHeap
    {
        explicit FreelistHeap(std::uint64_t capacity)
            : buffer(new unsigned char[capacity]), allocator(buffer.get(), capacity) {}
        void* Allocate(std::uint64_t size) { return allocator.Allocate(size, PACKET_ALIGNMENT); }
        void Deallocate(void* p) { allocator.Deallocate(p); }

        std::unique_ptr<unsigned char[]> buffer;
        MemoryManagement::FreelistAllocator allocator;
    };

    // (a) Every frame the per-frame packets are released and taken anew, as the store rewrites them.
    template <typename Heap>
    void PerFrameWrites(benchmark::State& state, Heap& heap)
    {
        std::vector<void*> longLived;
        for (std::uint64_t size : LONG_LIVED_PACKETS)
            longLived.push_back(heap.Allocate(size));
        void* packets[std::size(PER_FRAME_PACKETS)];
        for (std::size_t i = 0; i < std::size(PER_FRAME_PACKETS); ++i)
            packets[i] = heap.Allocate(PER_FRAME_PACKETS[i]);

        for (auto _ : state)
        {
            for (std::size_t i = 0; i < std::size(PER_FRAME_PACKETS); ++i)
            {
                heap.Deallocate(packets[i]);
                packets[i] = heap.Allocate(PER_FRAME_PACKETS[i]);
                benchmark::DoNotOptimize(packets[i]);
            }
            benchmark::ClobberMemory();
        }
        for (void* p : packets)
            heap.Deallocate(p);
        for (void* p : longLived)
            heap.Deallocate(p);
        state.SetItemsProcessed(state.iterations() * std::size(PER_FRAME_PACKETS));
    }

    void BM_PerFrameFreelist(benchmark::State& state)
    {
        FreelistHeap heap(STORE_CAPACITY);
        PerFrameWrites(state, heap);
    }

    void BM_PerFrameMalloc(benchmark::State& state)
    {
        SystemHeap heap;
        PerFrameWrites(state, heap);
    }

    // A linear allocator cannot release single packets: as a frame arena it takes the frame's
    // packets and is cleared at the end of the frame.
    void BM_PerFrameLinear(benchmark::State& state)
    {
        std::unique_ptr<unsigned char[]> buffer(new unsigned char[STORE_CAPACITY]);
        MemoryManagement::LinearAllocator allocator(buffer.get(), STORE_CAPACITY);
        for (auto _ : state)
        {
            for (std::uint64_t size : PER_FRAME_PACKETS)
                benchmark::DoNotOptimize(allocator.Allocate(size, PACKET_ALIGNMENT));
            allocator.Clear();
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * std::size(PER_FRAME_PACKETS));
    }

    // Sizes from 16 B to 64 KiB, spread evenly over the powers of two, from a fixed seed.
    std::vector<std::uint64_t> MixedSizes(std::size_t count)
    {
        std::mt19937 random(20240611u);
        std::uniform_real_distribution<double> exponent(4.0, 16.0);
        std::vector<std::uint64_t> sizes(count);
        for (std::uint64_t& size : sizes)
            size = static_cast<std::uint64_t>(std::exp2(exponent(random)));
        return sizes;
    }

    std::uint64_t LoadBufferSize(const std::vector<std::uint64_t>& sizes)
    {
        std::uint64_t total = 0;
        for (std::uint64_t size : sizes)
            total += size + 64; // header and alignment
        return total;
    }

    // (b) Load time: many allocations of mixed sizes, then all released, oldest first (range 1 = 0)
    // or newest first (range 1 = 1). The free-list allocator searches its occupied list from the
    // newest block, so the order decides its cost.
    template <typename Heap>
    void LoadMixedSizes(benchmark::State& state, Heap& heap, const std::vector<std::uint64_t>& sizes)
    {
        const bool newestFirst = state.range(1) != 0;
        std::vector<void*> blocks(sizes.size());
        for (auto _ : state)
        {
            for (std::size_t i = 0; i < sizes.size(); ++i)
                blocks[i] = heap.Allocate(sizes[i]);
            benchmark::DoNotOptimize(blocks.data());
            if (newestFirst)
            {
                for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
                    heap.Deallocate(*it);
            }
            else
            {
                for (void* p : blocks)
                    heap.Deallocate(p);
            }
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * sizes.size());
    }

    void BM_LoadFreelist(benchmark::State& state)
    {
        const std::vector<std::uint64_t> sizes = MixedSizes(static_cast<std::size_t>(state.range(0)));
        FreelistHeap heap(LoadBufferSize(sizes));
        LoadMixedSizes(state, heap, sizes);
    }

    void BM_LoadMalloc(benchmark::State& state)
    {
        const std::vector<std::uint64_t> sizes = MixedSizes(static_cast<std::size_t>(state.range(0)));
        SystemHeap heap;
        LoadMixedSizes(state, heap, sizes);
    }

    // The linear allocator's release of everything is one Clear.
    void BM_LoadLinear(benchmark::State& state)
    {
        const std::vector<std::uint64_t> sizes = MixedSizes(static_cast<std::size_t>(state.range(0)));
        const std::uint64_t capacity = LoadBufferSize(sizes);
        std::unique_ptr<unsigned char[]> buffer(new unsigned char[capacity]);
        MemoryManagement::LinearAllocator allocator(buffer.get(), capacity);
        for (auto _ : state)
        {
            for (std::uint64_t size : sizes)
                benchmark::DoNotOptimize(allocator.Allocate(size, PACKET_ALIGNMENT));
            allocator.Clear();
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * sizes.size());
    }
}

BENCHMARK(BM_PerFrameMalloc)->Name("BM_PerFrameWrites/malloc");
BENCHMARK(BM_PerFrameFreelist)->Name("BM_PerFrameWrites/freelist");
BENCHMARK(BM_PerFrameLinear)->Name("BM_PerFrameWrites/linear");
BENCHMARK(BM_LoadMalloc)->Name("BM_LoadMixedSizes/malloc")->ArgNames({"allocs", "newestFirst"})
    ->ArgsProduct({{1000, 4000}, {0, 1}});
BENCHMARK(BM_LoadFreelist)->Name("BM_LoadMixedSizes/freelist")->ArgNames({"allocs", "newestFirst"})
    ->ArgsProduct({{1000, 4000}, {0, 1}});
BENCHMARK(BM_LoadLinear)->Name("BM_LoadMixedSizes/linear")->ArgName("allocs")->Arg(1000)->Arg(4000);
