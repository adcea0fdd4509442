#include "SoundFiles.h"

#include <QFile>
#include <QProcess>

#include <lame/lame.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>

namespace talvora::audio::test {

namespace {

std::vector<float> tone(double seconds, double hz, double amplitude, int rate, int channels)
{
    const auto frames = static_cast<size_t>(seconds * rate);
    std::vector<float> out(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return out;
}

} // namespace

bool writeToneWav(const QString& path, double seconds, double hz, double amplitude, int rate, int channels)
{
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const auto samples = tone(seconds, hz, amplitude, rate, channels);
    const auto frames = static_cast<sf_count_t>(samples.size() / static_cast<size_t>(channels));
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && written;
}

bool writeToneMp3(const QString& path, double seconds, double hz)
{
    lame_global_flags* lame = lame_init();
    lame_set_in_samplerate(lame, 44100);
    lame_set_num_channels(lame, 2);
    lame_set_quality(lame, 5);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return false;
    }
    const auto samples = tone(seconds, hz, 0.5, 44100, 2);
    const int frames = static_cast<int>(samples.size() / 2);
    std::vector<unsigned char> mp3(static_cast<size_t>(frames) * 5 / 4 + 7200 + 16384);
    int n = lame_encode_buffer_interleaved_ieee_float(lame, samples.data(), frames, mp3.data(), static_cast<int>(mp3.size()));
    if (n >= 0)
        n += lame_encode_flush(lame, mp3.data() + n, static_cast<int>(mp3.size()) - n);
    // The LAME tag frame lets decoders drop the encoder's padding: an exact decoded length.
    std::vector<unsigned char> tag(2880);
    const size_t tagBytes = lame_get_lametag_frame(lame, tag.data(), tag.size());
    lame_close(lame);
    QFile file(path);
    if (n < 0 || !file.open(QIODevice::WriteOnly))
        return false;
    file.write(reinterpret_cast<const char*>(mp3.data()), n);
    file.seek(0);
    return file.write(reinterpret_cast<const char*>(tag.data()), static_cast<qint64>(tagBytes)) == static_cast<qint64>(tagBytes);
}

bool writeMidi(const QString& path, int beats)
{
    constexpr int kDivision = 96;
    QByteArray track;
    auto varLen = [&track](quint32 v) {
        QByteArray bytes(1, char(v & 0x7F));
        while (v >>= 7)
            bytes.prepend(char(0x80 | (v & 0x7F)));
        track += bytes;
    };
    varLen(0);
    track += QByteArray::fromHex("ff5103") + QByteArray::fromHex("07a120"); // 120 bpm
    varLen(0);
    track += QByteArray::fromHex("903c64"); // note on, middle C
    varLen(static_cast<quint32>(beats * kDivision));
    track += QByteArray::fromHex("803c00"); // note off
    varLen(0);
    track += QByteArray::fromHex("ff2f00");

    // Header: format 0, one track, kDivision ticks per beat; then the track chunk.
    QByteArray smf = QByteArray::fromHex("4d546864 00000006 0000 0001") + char(0) + char(kDivision);
    const auto len = static_cast<quint32>(track.size());
    smf += QByteArray::fromHex("4d54726b");
    for (int shift = 24; shift >= 0; shift -= 8)
        smf += char((len >> shift) & 0xFF);
    smf += track;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(smf) == smf.size();
}

Frames decodeWithSox(const QString& path)
{
    QProcess sox;
    sox.start(QStringLiteral("sox"), {path, QStringLiteral("-t"), QStringLiteral("f32"), QStringLiteral("-r"),
                                     QStringLiteral("44100"), QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-")});
    if (!sox.waitForFinished(60000) || sox.exitCode() != 0)
        return {};
    const QByteArray raw = sox.readAllStandardOutput();
    Frames f(static_cast<size_t>(raw.size()) / sizeof(float));
    std::memcpy(f.data(), raw.constData(), f.size() * sizeof(float));
    return f;
}

double seconds(const Frames& f)
{
    return static_cast<double>(f.size()) / 2 / 44100;
}

double rmsLevel(const Frames& f, double from, double to)
{
    const size_t a = std::min(f.size(), static_cast<size_t>(from * 44100) * 2);
    const size_t b = std::min(f.size(), static_cast<size_t>(std::min(to, 1e6) * 44100) * 2);
    double sum = 0;
    for (size_t i = a; i < b; ++i)
        sum += double(f[i]) * f[i];
    return b > a ? std::sqrt(sum / double(b - a)) : 0.0;
}

double peakLevel(const Frames& f)
{
    double p = 0;
    for (float v : f)
        p = std::max(p, double(std::abs(v)));
    return p;
}

double soundStart(const Frames& f, double threshold)
{
    for (size_t i = 0; i < f.size(); ++i)
        if (std::abs(f[i]) > threshold)
            return double(i / 2) / 44100;
    return seconds(f);
}

double soundSpan(const Frames& f, double threshold)
{
    size_t last = 0;
    for (size_t i = 0; i < f.size(); ++i)
        if (std::abs(f[i]) > threshold)
            last = i;
    const double start = soundStart(f, threshold);
    return last ? double(last / 2) / 44100 - start : 0.0;
}

double fundamentalHz(const Frames& f)
{
    constexpr int kWindow = 2048;
    constexpr int kRate = 44100;
    std::vector<float> mono(f.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = f[2 * i];
    std::vector<double> estimates;
    for (size_t s = 0; s + 2 * kWindow < mono.size(); s += kWindow / 2) {
        double energy = 0;
        for (int i = 0; i < kWindow; ++i)
            energy += double(mono[s + i]) * mono[s + i];
        if (energy / kWindow < 1e-3)
            continue;
        double best = 0;
        int bestLag = 0;
        for (int lag = kRate / 500; lag <= kRate / 50; ++lag) {
            double c = 0, e2 = 0;
            for (int i = 0; i < kWindow; ++i) {
                c += double(mono[s + i]) * mono[s + i + lag];
                e2 += double(mono[s + i + lag]) * mono[s + i + lag];
            }
            const double r = c / std::sqrt(energy * e2 + 1e-12);
            if (r > best) {
                best = r;
                bestLag = lag;
            }
        }
        if (best > 0.6)
            estimates.push_back(double(kRate) / bestLag);
    }
    if (estimates.empty())
        return 0;
    std::nth_element(estimates.begin(), estimates.begin() + static_cast<std::ptrdiff_t>(estimates.size() / 2), estimates.end());
    return estimates[estimates.size() / 2];
}

namespace {

// Log energies of 24 bands (100 Hz .. 8 kHz, log-spaced) in 23 ms windows every 11.6 ms.
std::vector<std::vector<double>> bandEnergies(const Frames& f)
{
    constexpr int kWindow = 1024;
    constexpr int kHop = 512;
    constexpr int kBands = 24;
    constexpr double kRate = 44100;
    std::vector<int> edges;
    for (int b = 0; b <= kBands; ++b)
        edges.push_back(static_cast<int>(100 * std::pow(80.0, double(b) / kBands) * kWindow / kRate));
    const int bins = edges.back();
    std::vector<double> cosTable(static_cast<size_t>(bins * kWindow)), sinTable(cosTable.size()), window(kWindow);
    for (int i = 0; i < kWindow; ++i)
        window[static_cast<size_t>(i)] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / kWindow);
    for (int k = 0; k < bins; ++k)
        for (int i = 0; i < kWindow; ++i) {
            cosTable[static_cast<size_t>(k * kWindow + i)] = std::cos(2 * std::numbers::pi * k * i / kWindow);
            sinTable[static_cast<size_t>(k * kWindow + i)] = std::sin(2 * std::numbers::pi * k * i / kWindow);
        }
    std::vector<std::vector<double>> out;
    std::vector<double> x(kWindow);
    const size_t frames = f.size() / 2;
    for (size_t s = 0; s + kWindow <= frames; s += kHop) {
        for (int i = 0; i < kWindow; ++i)
            x[static_cast<size_t>(i)] = f[2 * (s + static_cast<size_t>(i))] * window[static_cast<size_t>(i)];
        std::vector<double> bands(kBands, 1e-9);
        for (int b = 0; b < kBands; ++b)
            for (int k = edges[b]; k < std::max(edges[b] + 1, edges[b + 1]); ++k) {
                const double* c = &cosTable[static_cast<size_t>(k * kWindow)];
                const double* sn = &sinTable[static_cast<size_t>(k * kWindow)];
                double re = 0, im = 0;
                for (int i = 0; i < kWindow; ++i) {
                    re += x[static_cast<size_t>(i)] * c[i];
                    im += x[static_cast<size_t>(i)] * sn[i];
                }
                bands[b] += re * re + im * im;
            }
        for (double& e : bands)
            e = std::log(e);
        out.push_back(std::move(bands));
    }
    return out;
}

} // namespace

double similarity(const Frames& a, const Frames& b)
{
    const auto ea = bandEnergies(a);
    const auto eb = bandEnergies(b);
    const size_t n = std::min(ea.size(), eb.size());
    std::vector<double> x, y;
    for (size_t i = 0; i < n; ++i) {
        x.insert(x.end(), ea[i].begin(), ea[i].end());
        y.insert(y.end(), eb[i].begin(), eb[i].end());
    }
    auto mean = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()); };
    const double mx = mean(x), my = mean(y);
    double c = 0, vx = 0, vy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        c += (x[i] - mx) * (y[i] - my);
        vx += (x[i] - mx) * (x[i] - mx);
        vy += (y[i] - my) * (y[i] - my);
    }
    return c / std::sqrt(vx * vy + 1e-12);
}

} // namespace talvora::audio::test
