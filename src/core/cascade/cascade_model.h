#pragma once

#include "core/canvas/display_list.h"
#include "core/cascade/cascade_scene.h"
#include "core/cascade/falling_word.h"
#include "core/clock.h"
#include "core/lessons/lessons.h"
#include "core/random.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace clavora {

// What one game-loop tick did.
struct TickOutcome {
    bool ran = false;              // false when no game runs: the loop must not re-arm
    std::vector<QString> missed;   // words that reached the ground, in order
    bool game_over = false;        // the last life went with this tick
};

// What a key did.
struct CascadeKeyOutcome {
    enum class Verdict { Ignored, Taken, Wrong };
    Verdict verdict = Verdict::Ignored;
    std::optional<QString> caught;    // the word this key completed
    std::optional<int> level_up_from; // the level left behind by this catch
};

// The six values of the top bar.
struct HudTexts {
    QString score, lives, level, caught, missed, accuracy;
    bool missed_alert = false;  // missed is shown in the error colour
};

// The rules of the falling-words game: word pool, spawning and placement, the game loop, input
// routing, scoring, lives and levels. Time-driven calls come from the page's timers; random
// draws and "now" come from the injected sources, so a seeded game replays exactly.
class CascadeModel {
public:
    static constexpr int TICK = 33;  // game-loop period in milliseconds
    static const std::vector<QString> VARIANTS_STANDARD;
    static const std::vector<QString> VARIANTS_NOEL;

    CascadeModel(Random& random, const Clock& clock, const CascadeScene& scene);

    // Read at every spawn: the words' font. Default: the family "" at 14 points.
    std::function<WordFont()> word_font;
    // Read at every catch: whether the catch effect is drawn. Default: yes.
    std::function<bool()> anim_each_answer;

    // The lesson of the next start only.
    void set_lesson(const Lesson& lesson) { _preset_lesson = lesson; }
    // The lessons the page listed when it was built; a start without a preset takes the first.
    void set_lessons_ref(std::vector<Lesson> lessons) { _lessons_ref = std::move(lessons); }
    const std::vector<Lesson>& lessons_ref() const { return _lessons_ref; }

    // Starts a game at `start_level` (1-5) with a fresh pool and standing.
    void start(int start_level);
    // Ends the game where it is (the Stop button).
    void stop() { _running = false; }
    // The game goes out of sight (another page is shown): nothing falls, spawns or counts as
    // playing time until `resume`. Both do nothing when they do not apply.
    void pause();
    void resume();
    bool paused() const { return _paused_at.has_value(); }

    // One tick of a play area `width` x `height`: the `word` and `particle` layers of `canvas`
    // are redrawn, words move, and missed words cost lives.
    TickOutcome game_loop(DisplayList& canvas, int width, int height);
    // Spawns a word when fewer than the level's cap are falling. Returns whether one came.
    bool schedule_spawn(int width, int height);
    // Creates and places one word.
    void spawn_word(int width, int height);
    // A key typed in the entry: its character (empty for keys that produce none) and its name.
    CascadeKeyOutcome on_key(const QString& ch, const QString& key_name);

    // The festive period: 15 December to 8 January, both included.
    static bool is_noel(const QDate& day);
    // The catch-effect keys of today.
    const std::vector<QString>& variants() const;

    HudTexts hud() const;
    // Keys that advanced a word over keys counted, with one decimal and "%" (game-over screen).
    QString final_accuracy() const;
    // Seconds played since the start of the game, paused time left out; 0 before the first game.
    double elapsed() const;

    bool running() const { return _running; }
    int score() const { return _score; }
    int lives() const { return _lives; }
    int level() const { return _level; }
    int words_caught() const { return _words_caught; }
    int words_missed() const { return _words_missed; }
    int total_chars() const { return _total_chars; }
    int correct_chars() const { return _correct_chars; }
    const std::vector<FallingWord>& words() const { return _words; }
    // For benchmarks and tests that stage a scene: the words as they stand.
    std::vector<FallingWord>& words_for_staging() { return _words; }
    const std::vector<QString>& pool() const { return _pool; }
    int pool_idx() const { return _pool_idx; }
    const CascadeLevel& level_info() const { return LEVELS.at(_level); }

    // Empties the play area's word list and marks the game as not running (back to the splash).
    void reset();

private:
    void _word_caught(FallingWord& word);
    // A word reached the ground (the caller takes it out of the list); true when that was the
    // last life.
    bool _word_missed();
    std::optional<std::size_t> _target() const;
    std::optional<std::size_t> _lowest(const std::function<bool(const FallingWord&)>& eligible) const;

    Random& _random;
    const Clock& _clock;
    const CascadeScene& _scene;

    std::vector<FallingWord> _words;
    std::vector<QString> _pool;
    int _pool_idx = 0;
    bool _running = false;
    int _score = 0;
    int _lives = START_LIVES;
    int _level = 1;
    int _words_caught = 0;
    int _words_missed = 0;
    int _total_chars = 0;
    int _correct_chars = 0;
    std::optional<double> _start_time;
    std::optional<double> _paused_at;
    double _paused_total = 0.0;
    std::optional<Lesson> _preset_lesson;
    std::vector<Lesson> _lessons_ref;
};

} // namespace clavora
