// Extraction speed of a 16 MiB entry next to the raw work it cannot avoid:
//   method 0 (zlib stream)            vs  zlib inflate of the same stream, in memory
//   method 2 (enciphered zlib stream) vs  nettle Blowfish-CBC of the same bytes + inflate
// Prints the ratios raw time / extraction time at the end (goals: >= 0.9 and >= 0.8).
#include "package/EntryCipher.h"
#include "package/TLxVP.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <nettle/blowfish.h>
#include <nettle/cbc.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace talvora;
using namespace talvora::package;

namespace {

constexpr qint64 kEntrySize = 16 * 1024 * 1024;
const QString kPassword = QStringLiteral("bench-password");

// Text that compresses about as well as the program's content (3 to 4 times).
QByteArray sampleText()
{
    const char* const words[] = {"はじめまして", "田中です", "よろしく", "お願いします", "初次见面", "我是", "请多关照",
                                 "the", "station", "ticket", "一枚", "ください", "多少钱", "ありがとう", "谢谢",
                                 "ございます", "。", "、", "   ", "\r\n"};
    QRandomGenerator gen(2026);
    QByteArray out;
    out.reserve(kEntrySize + 64);
    while (out.size() < kEntrySize) {
        out += words[gen.bounded(int(std::size(words)))];
        if (gen.bounded(8) == 0)
            out += QByteArray::number(gen.generate());
    }
    out.truncate(kEntrySize);
    return out;
}

struct Fixture {
    QTemporaryDir dir;
    QString file;
    QByteArray plain;
    QByteArray zlibStream; // method 0's block
    QByteArray envelope;   // method 2's block

    Fixture()
    {
        file = dir.filePath(QStringLiteral("bench.lxp"));
        plain = sampleText();
        TLxVP vp;
        installEntryCipher(vp);
        vp.CompressionLevel = TFileCompressionLevel::fcDefault;
        QBuffer b;
        b.setData(plain);
        b.open(QIODevice::ReadOnly);
        if (!vp.CreateArchive(file) || !vp.AddStream(QStringLiteral("m0"), b, false)
            || !vp.AddStream(QStringLiteral("m2"), b, true, kPassword))
            std::fprintf(stderr, "cannot write the benchmark package\n");
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        const QByteArray all = f.readAll();
        const TLxVP::Record r0 = *vp.entry(0), r2 = *vp.entry(1);
        zlibStream = all.mid(r0.dataOffset, r0.compressedSize);
        envelope = all.mid(r2.dataOffset, r2.storedSize);
        std::fprintf(stderr, "entry %lld bytes; zlib stream %lld bytes; envelope %lld bytes\n",
                     static_cast<long long>(plain.size()), static_cast<long long>(zlibStream.size()),
                     static_cast<long long>(envelope.size()));
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void extractEntry(benchmark::State& state, const char* name, bool verifyCrc = true)
{
    Fixture& f = fixture();
    TLxVP vp;
    if (!vp.OpenArchive(f.file)) {
        state.SkipWithError("cannot open the package");
        return;
    }
    vp.VerifyFileCRC = verifyCrc;
    installEntryCipher(vp);
    // The output memory is reused from one run to the next, as in the raw runs below, so that
    // neither side pays the kernel for fresh pages.
    QByteArray bytes;
    bytes.reserve(kEntrySize);
    for (auto _ : state) {
        bytes.resize(0);
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        const Status extracted = vp.ExtractStream(out, QString::fromLatin1(name), kPassword);
        benchmark::DoNotOptimize(bytes.data());
        if (!extracted || bytes.size() != kEntrySize)
            state.SkipWithError("wrong size");
    }
    state.SetBytesProcessed(state.iterations() * kEntrySize);
}

void inflateAll(const QByteArray& stream, QByteArray& out)
{
    uLongf length = static_cast<uLongf>(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(stream.constData()),
                   static_cast<uLong>(stream.size()))
            != Z_OK
        || length != static_cast<uLongf>(kEntrySize))
        std::abort();
}

void BM_Method0_Extract(benchmark::State& state)
{
    extractEntry(state, "m0");
}

// The same without the entry CRC check, to show what the CRC itself costs.
void BM_Method0_ExtractNoCrc(benchmark::State& state)
{
    extractEntry(state, "m0", false);
}

void BM_Method0_RawInflate(benchmark::State& state)
{
    Fixture& f = fixture();
    QByteArray out(kEntrySize, '\0');
    for (auto _ : state) {
        inflateAll(f.zlibStream, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * kEntrySize);
}

void BM_Method2_Extract(benchmark::State& state)
{
    extractEntry(state, "m2");
}

void BM_Method2_ExtractNoCrc(benchmark::State& state)
{
    extractEntry(state, "m2", false);
}

void BM_Method2_RawBlowfishAndInflate(benchmark::State& state)
{
    Fixture& f = fixture();
    const QByteArray& env = f.envelope;
    QByteArray stream(env.size() - 16, '\0');
    QByteArray out(kEntrySize, '\0');
    for (auto _ : state) {
        std::uint8_t key[32];
        deriveKey(reinterpret_cast<const std::uint8_t*>(env.constData()), kPassword.toUtf8(), key);
        blowfish_ctx ctx;
        blowfish_set_key(&ctx, 32, key);
        std::uint8_t iv[8];
        std::memcpy(iv, env.constData() + 8, 8);
        const size_t full = static_cast<size_t>(stream.size()) & ~size_t(7);
        cbc_decrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(blowfish_decrypt), 8, iv, full,
                    reinterpret_cast<std::uint8_t*>(stream.data()), reinterpret_cast<const std::uint8_t*>(env.constData() + 16));
        // The residual bytes, as the envelope defines them.
        std::uint8_t k[8];
        blowfish_encrypt(&ctx, 8, k, iv);
        for (size_t i = full; i < static_cast<size_t>(stream.size()); ++i)
            stream[static_cast<qsizetype>(i)] = static_cast<char>(env[static_cast<qsizetype>(16 + i)] ^ k[i - full]);
        inflateAll(stream, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * kEntrySize);
}

BENCHMARK(BM_Method0_Extract)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Method0_ExtractNoCrc)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Method0_RawInflate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Method2_Extract)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Method2_ExtractNoCrc)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Method2_RawBlowfishAndInflate)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each run's wall and CPU time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Times {
        double real = 0, cpu = 0;
    };
    std::map<std::string, Times> times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With repetitions, the median of each benchmark; without, its single run.
        for (const Run& r : runs) {
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (!(median || (r.run_type == Run::RT_Iteration && r.repetitions <= 1)) || r.iterations <= 0)
                continue;
            std::string name = r.benchmark_name();
            name = name.substr(0, name.find('/'));
            const double n = static_cast<double>(r.iterations);
            times[name] = {r.real_accumulated_time / n, r.cpu_accumulated_time / n};
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Five repetitions and their medians unless the command line says otherwise: one run
    // on a busy machine says little.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5", aggregates = "--benchmark_report_aggregates_only=true";
    bool given = false;
    for (int i = 1; i < argc; ++i)
        given = given || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    if (!given) {
        args.push_back(repetitions.data());
        args.push_back(aggregates.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    fixture();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* raw, const char* ours, double goal) {
        const auto a = reporter.times.find(raw), b = reporter.times.find(ours);
        if (a == reporter.times.end() || b == reporter.times.end() || b->second.real <= 0 || b->second.cpu <= 0)
            return;
        const double real = a->second.real / b->second.real;
        const double cpu = a->second.cpu / b->second.cpu;
        std::printf("  %-24s wall %6.1f / %6.1f ms = %.3f   cpu %6.1f / %6.1f ms = %.3f   (goal >= %.1f)\n", ours,
                    a->second.real * 1e3, b->second.real * 1e3, real, a->second.cpu * 1e3, b->second.cpu * 1e3, cpu,
                    goal);
    };
    std::printf("\nRatios, raw time / extraction time:\n");
    ratio("BM_Method0_RawInflate", "BM_Method0_Extract", 0.9);
    ratio("BM_Method0_RawInflate", "BM_Method0_ExtractNoCrc", 0.9);
    ratio("BM_Method2_RawBlowfishAndInflate", "BM_Method2_Extract", 0.8);
    ratio("BM_Method2_RawBlowfishAndInflate", "BM_Method2_ExtractNoCrc", 0.8);
    benchmark::Shutdown();
    return 0;
}
