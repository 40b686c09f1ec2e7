/*
 * Runs one falling-words game. start fills the word pool from a lesson's text and resets the
 * standing. Timer calls then alternate schedule_spawn, which places words, with game_loop, which
 * moves, draws and retires them. on_key gives each typed character to the lowest word expecting
 * it. Finishing a word starts its catch effect and adds to the score, and the level rises every
 * ten catches. pause and resume use _paused_at to freeze ticks, spawns, keys and the play clock
 * together.
 */
#include "core/cascade/cascade_model.h"

#include "core/cascade/catch_effect.h"
#include "core/cascade/word_pool.h"
#include "core/text_format.h"

#include <QSet>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace clavora {

// Catch-effect keys: variants() picks one list by today's date, and _word_caught draws one of its
// keys at random.
const std::vector<QString> CascadeModel::VARIANTS_STANDARD = {
    QStringLiteral("neige"),  QStringLiteral("pluie"), QStringLiteral("eclair"),
    QStringLiteral("soleil"), QStringLiteral("arc_en_ciel"), QStringLiteral("avion"),
    QStringLiteral("oiseau"),
};

const std::vector<QString> CascadeModel::VARIANTS_NOEL = {
    QStringLiteral("neige"),  QStringLiteral("pere_noel"),    QStringLiteral("lutin"),
    QStringLiteral("sapin"),  QStringLiteral("cadeau"),       QStringLiteral("feu_artifice"),
    QStringLiteral("coeur"),  QStringLiteral("avion"),        QStringLiteral("oiseau"),
};

namespace {

// Keys that type nothing in the game even though some platforms report a character for them.
const QSet<QString>& ignored_key_names()
{
    static const QSet<QString> names = {
        QStringLiteral("BackSpace"), QStringLiteral("Tab"),   QStringLiteral("Return"),
        QStringLiteral("Escape"),    QStringLiteral("Left"),  QStringLiteral("Right"),
        QStringLiteral("Up"),        QStringLiteral("Down"),  QStringLiteral("space"),
    };
    return names;
}

// Ctrl+letter and Delete arrive as control characters: they are not typed characters.
bool is_control_text(const QString& ch)
{
    // Ctrl+A arrives as 0x01 and Delete as 0x7f; every code unit must be such a character.
    return std::all_of(ch.begin(), ch.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

void print_line(const QString& line)
{
    // Flushed at once so the line appears even when stdout is buffered.
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

CascadeModel::CascadeModel(Random& random, const Clock& clock, const CascadeScene& scene)
    : _random(random), _clock(clock), _scene(scene)
{
}

// A preset lesson serves this start only and is then dropped. With neither a preset nor a listed
// lesson the text is empty, and spawn_word then falls back to FALLBACK_WORDS if the pool is empty.
// The level is clamped: 0 becomes 1.
void CascadeModel::start(int start_level)
{
    QString text;
    if (_preset_lesson) {
        text = _preset_lesson->text;
        _preset_lesson.reset();
    } else if (!_lessons_ref.empty()) {
        text = _lessons_ref.front().text;
    }
    _pool = build_word_pool(text, _random);
    _level = std::clamp(start_level, 1, TOP_LEVEL);
    _score = 0;
    _lives = START_LIVES;
    _words_caught = 0;
    _words_missed = 0;
    _total_chars = 0;
    _correct_chars = 0;
    _start_time = _clock.now();
    _paused_at.reset();
    _paused_total = 0.0;
    _words.clear();
    _pool_idx = 0;
    _running = true;
}

// Score and counters keep their values; only the word list, the running flag and any pause are
// cleared.
void CascadeModel::reset()
{
    _words.clear();
    _running = false;
    _paused_at.reset();
}

void CascadeModel::pause()
{
    // A second pause keeps the first pause's start time, so no paused span is counted twice.
    if (_running && !_paused_at)
        _paused_at = _clock.now();
}

void CascadeModel::resume()
{
    if (!_paused_at)
        return;
    _paused_total += _clock.now() - *_paused_at;
    _paused_at.reset();
}

// A larger y is lower on screen, since words fall by adding speed to y.
std::optional<std::size_t> CascadeModel::_lowest(
    const std::function<bool(const FallingWord&)>& eligible) const
{
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < _words.size(); ++i) {
        // Strictly lower only: on equal height the word spawned first keeps the lead.
        if (eligible(_words[i]) && (!best || _words[i].y > _words[*best].y))
            best = i;
    }
    return best;
}

std::optional<std::size_t> CascadeModel::_target() const
{
    return _lowest([](const FallingWord& w) { return !w.exploding && !w.done(); });
}

// When no game is running, or it is paused, nothing changes and `ran` stays false. Both layers are
// removed first, so each tick replaces the last tick's drawing instead of adding to it. The target
// is chosen before any word moves.
TickOutcome CascadeModel::game_loop(DisplayList& canvas, int width, int height)
{
    TickOutcome outcome;
    if (!_running || _paused_at)
        return outcome;
    outcome.ran = true;
    (void)width;
    canvas.remove_tag(LAYER_WORD);
    canvas.remove_tag(LAYER_PARTICLE);

    const std::optional<std::size_t> target = _target();
    const double speed = level_info().speed;
    std::vector<std::size_t> missed;
    std::vector<bool> remove(_words.size(), false);
    for (std::size_t i = 0; i < _words.size(); ++i) {
        FallingWord& word = _words[i];
        if (word.exploding) {
            const bool drawn = word.anim_enabled.value_or(true);
            if (drawn) {
                // Particles move into the effect state and back, so the word keeps whatever
                // draw_explosion made of them.
                CatchEffectState effect{word.explode_variant, word.explode_t, double(word.x), word.y,
                                        word.cloud_w, word.cloud_h, std::move(word.particles)};
                draw_explosion(canvas, effect, _random);
                word.particles = std::move(effect.particles);
            }
            ++word.explode_t;
            // A drawn effect lasts until explode_t passes CATCH_EFFECT_FRAMES - 1; an undrawn one
            // lasts until it passes 1.
            if (word.explode_t > (drawn ? CATCH_EFFECT_FRAMES - 1 : 1))
                remove[i] = true;
            continue;
        }
        word.y += speed;
        if (word.at_ground()) {
            missed.push_back(i);
            continue;
        }
        // A word that fails to draw is reported and skipped, and the tick carries on with the
        // other words.
        try {
            _scene.draw_word(canvas, word, target == i, height);
        } catch (const std::exception& e) {
            print_line(QStringLiteral("[cascade] _draw_word error: ") + QString::fromUtf8(e.what()));
        } catch (...) {
            print_line(QStringLiteral("[cascade] _draw_word error: unknown error"));
        }
    }

    // Lives are charged after the loop, in list order, while the removal flags still match the
    // indices.
    for (const std::size_t i : missed) {
        outcome.missed.push_back(_words[i].text);
        remove[i] = true;
        if (_word_missed())
            outcome.game_over = true;
    }
    std::size_t i = 0;
    // The counter pairs each call with its flag, which relies on the predicate seeing each word
    // once, in order.
    std::erase_if(_words, [&](const FallingWord&) { return remove[i++]; });
    return outcome;
}

// Example: one life left and two words landing together. The first takes lives to 0 and ends the
// game; the second only adds to words_missed.
bool CascadeModel::_word_missed()
{
    ++_words_missed;
    // Two words can land in the same tick: the game ends once, and the lives stop at zero.
    if (_lives <= 0)
        return false;
    --_lives;
    if (_lives > 0)
        return false;
    _running = false;
    return true;
}

bool CascadeModel::schedule_spawn(int width, int height)
{
    if (!_running || _paused_at)
        return false;
    // Exploding words no longer count against the level's cap.
    const auto falling = std::count_if(_words.begin(), _words.end(),
                                       [](const FallingWord& w) { return !w.exploding; });
    if (falling >= level_info().max_words)
        return false;
    spawn_word(width, height);
    return true;
}

void CascadeModel::spawn_word(int width, int height)
{
    // Small areas are widened to 400 × 300 so the placement range stays usable.
    const int w = std::max(width, 400);
    const int h = std::max(height, 300);
    if (_pool.empty())
        _pool = FALLBACK_WORDS;
    // The pool is used in a cycle: with three words and _pool_idx 4, word 1 comes next.
    const QString text = _pool[std::size_t(_pool_idx) % _pool.size()];
    ++_pool_idx;

    const QString color = _random.choice(WORD_COLORS);
    FallingWord word(text, 0, h, color, word_font ? word_font() : WordFont{}, _scene.text_width);
    // The cloud's measured width keeps long words inside the play area; the character-count
    // estimate runs short of the real glyphs at screen resolution.
    const int cw = word.cloud_w;
    const int ch = word.cloud_h;

    // At least 10, so randint gets a valid range even when the cloud is wider than the area.
    const int hi = std::max(10, w - cw - 10);
    const auto collides = [&](int x) {
        const double left = x, right = x + cw, top = SPAWN_Y, bottom = SPAWN_Y + ch;
        for (const FallingWord& other : _words) {
            if (other.exploding)
                continue;
            const CloudRect r = other.cloud_rect();
            // Two clouds are apart when more than CLOUD_MARGIN separates them along either axis.
            // Only falling words are tested, against the new cloud placed at SPAWN_Y.
            const bool apart = right + CLOUD_MARGIN < r.x1 || left > r.x2 + CLOUD_MARGIN
                || bottom + CLOUD_MARGIN < r.y1 || top > r.y2 + CLOUD_MARGIN;
            if (!apart)
                return true;
        }
        return false;
    };
    int x = _random.randint(10, hi);
    // After 20 tests that all collide, the next draw is taken as it is.
    for (int test = 0; test < 20 && collides(x); ++test)
        x = _random.randint(10, hi);
    word.x = x;
    _words.push_back(std::move(word));
}

CascadeKeyOutcome CascadeModel::on_key(const QString& ch, const QString& key_name)
{
    CascadeKeyOutcome outcome;
    if (ch.isEmpty() || is_control_text(ch) || ignored_key_names().contains(key_name) || !_running
        || _paused_at)
        return outcome;
    // Counted before matching, so a wrong key lowers accuracy; ignored keys are never counted.
    ++_total_chars;
    // Any non-exploding word whose next character matches can take the key, lowest first, not only
    // the target.
    const std::optional<std::size_t> receiver = _lowest(
        [&](const FallingWord& w) { return !w.exploding && w.next_char() == ch; });
    if (!receiver) {
        outcome.verdict = CascadeKeyOutcome::Verdict::Wrong;
        return outcome;
    }
    outcome.verdict = CascadeKeyOutcome::Verdict::Taken;
    FallingWord& word = _words[*receiver];
    word.type_char(ch);
    ++_correct_chars;
    if (word.done()) {
        outcome.caught = word.text;
        const int before = _level;
        _word_caught(word);
        if (_level != before)
            outcome.level_up_from = before;
    }
    return outcome;
}

void CascadeModel::_word_caught(FallingWord& word)
{
    word.exploding = true;
    word.anim_enabled = anim_each_answer ? anim_each_answer() : true;
    word.explode_variant = _random.choice(variants());
    // The score uses the level before any rise: a five-letter word at level 2 gives 5 × 10 × 2 =
    // 100.
    _score += int(word.text.size()) * 10 * _level;
    ++_words_caught;
    if (_words_caught % 10 == 0 && _level < TOP_LEVEL)
        ++_level;
}

bool CascadeModel::is_noel(const QDate& day)
{
    // The period spans the year end, so December and January are tested separately.
    return (day.month() == 12 && day.day() >= 15) || (day.month() == 1 && day.day() <= 8);
}

const std::vector<QString>& CascadeModel::variants() const
{
    return is_noel(_clock.today()) ? VARIANTS_NOEL : VARIANTS_STANDARD;
}

HudTexts CascadeModel::hud() const
{
    HudTexts h;
    h.score = QString::number(_score);
    // Clamping keeps the heart count within 0..START_LIVES.
    const int shown = std::clamp(_lives, 0, START_LIVES);
    h.lives = QString(QStringLiteral("❤")).repeated(shown)
        + QString(QStringLiteral("🖤")).repeated(START_LIVES - shown);
    h.level = level_label(_level);
    h.caught = QString::number(_words_caught);
    h.missed = QString::number(_words_missed);
    h.missed_alert = _words_missed > 0;
    // A dash is shown until a key has been counted.
    h.accuracy = _total_chars == 0
        ? QStringLiteral("—")
        : format_fixed(double(_correct_chars) / _total_chars * 100, 0) + QLatin1Char('%');
    return h;
}

QString CascadeModel::final_accuracy() const
{
    // max(_total_chars, 1) keeps the division defined: with no keys counted, the result is 0
    // percent.
    return format_fixed(double(_correct_chars) / std::max(_total_chars, 1) * 100, 1)
        + QLatin1Char('%');
}

double CascadeModel::elapsed() const
{
    if (!_start_time)
        return 0.0;
    // While paused, time runs only up to the moment of the pause. Example: started at 100, paused
    // 10 s in all, now 160 gives 50.
    return _paused_at.value_or(_clock.now()) - *_start_time - _paused_total;
}

} // namespace clavora
