// Where the bubble in the nozzle would come to rest if it were dropped now: worked out on a deep copy
// of the level, stepped exactly as the game steps it, so the answer is the game's own.
#pragma once

#include <cstdint>
#include <memory>

#include "GameLogic.h"
#include "util/Random.h"

// A level's state copied whole, stepping on its own: its balls, links and pool point into the copy, it
// has its own broadphase (an exact clone) and propagation memory, and no pictures or sounds (those
// pointers are null, so nothing of the display is ever shared or freed by it).
class CLevelCopy
{
public:
    // An empty copy; its memory is taken on the first CopyFrom and kept for the next.
    CLevelCopy();
    // Frees the copy's broadphase and propagation memory.
    ~CLevelCopy();
    CLevelCopy(const CLevelCopy&) = delete;
    CLevelCopy& operator=(const CLevelCopy&) = delete;

    // Makes this an exact copy of `source`, which must have been built by GameLogicInitState; the
    // source is only read.
    void CopyFrom(const GameState& source);
    // The copied state, to step with GameLogicRunLogic.
    GameState& State() { return *mState; }
    const GameState& State() const { return *mState; }

private:
    std::unique_ptr<GameState> mState;
};

// What a drop now comes to.
struct LandingPrediction
{
    enum Outcome : uint8_t
    {
        kNoDrop, // no bubble would leave the nozzle at the next step
        kSettles, // it comes to rest at `position`
        kBursts, // it comes to rest at `position` and bursts with its group there
        kLost, // it pops in flight, the level ends first, or it is still loose after the step cap
    };
    Outcome outcome = kNoDrop;
    CPoint position; // where it settles, in level coordinates (kSettles and kBursts)
    unsigned frames = 0; // steps taken until the outcome
};

// The most steps a prediction takes: twenty seconds at sixty frames a second, far longer than any
// bubble rolls.
const unsigned kLandingMaxFrames = 1200;

// True when a drop requested now is released at the next step: a level in play or the tutorial, a
// bubble resting in the nozzle and room in the pool.
bool LandingDropReady(const GameState& state);

// Steps a copy of `state` and `random` by `frameTime` seconds a step, with the drop requested before
// the first step and no turning, until the dropped bubble settles, bursts or is lost, or `maxFrames`
// steps have run. Neither `state` nor `random` changes.
LandingPrediction PredictLanding(
    const GameState& state, const CRandom& random, double frameTime, unsigned maxFrames = kLandingMaxFrames);

// A prediction worked out a few steps at a time.
class CLandingSimulation
{
public:
    // Copies the level and its generator and requests the drop; nothing is stepped yet.
    void Start(const GameState& state, const CRandom& random, double frameTime,
        unsigned maxFrames = kLandingMaxFrames);
    // Runs at most `frames` more steps; true once the outcome is known.
    bool Step(unsigned frames);
    // True once the outcome is known.
    bool Done() const { return mDone; }
    // The outcome; meaningful once Done.
    const LandingPrediction& Result() const { return mResult; }
    // True once done with the dropped bubble still in play, touching the board and hardly moving:
    // one that jiggles in a notch when the step cap ends it.
    bool Resting() const;
    // Where the dropped bubble is in the copy; meaningful once Done.
    CPoint BallPosition() const { return mBall ? mBall->position : CPoint(); }

private:
    void Finish(LandingPrediction::Outcome outcome);

    CLevelCopy mCopy;
    CRandom mRandom { 0 };
    GameState::Ball* mBall = nullptr; // the copy's record the drop takes
    double mFrameTime = 0;
    unsigned mMaxFrames = 0;
    bool mDone = true;
    LandingPrediction mResult;
};

// Steps of the copy worked out per frame of play: a whole prediction of the busiest level costs a few
// milliseconds, so it is spread over some frames and no frame is held up.
const unsigned kLandingPreviewFramesPerFrame = 24;

// The landing mark of a level in play, kept up to date a bounded number of steps per frame. Work starts
// again whenever the aim (the dropper's angle, the bubble in the nozzle, the balls in play) or what the
// drop would meet (the generator, the view's distance) has changed, and over and over while slow balls
// are loose; only a new aim gives up a prediction half done, so one always finishes. The mark is given
// only for a prediction made for the aim as it is now; a drop that jiggles in a notch is marked there. A prediction made
// while nothing is loose is exactly where the drop comes to rest when the frames step alike.
class CLandingPreview
{
public:
    // Called once a frame after the logic step, with the frame time the level steps with. Does nothing
    // but forget the mark while the player cannot aim (no bubble in the nozzle, the level not in play)
    // or balls fall or roll fast enough that the drop would meet them anywhere.
    void Advance(const GameState& state, const CRandom& random, double frameTime,
        unsigned frames = kLandingPreviewFramesPerFrame);
    // The landing to mark for the state as it is now (kSettles or kBursts), or null.
    const LandingPrediction* Mark(const GameState& state) const;

    // What a prediction depends on. `aim` decides whether its mark still stands; the rest whether it is
    // worked out again.
    struct Key
    {
        double angle;
        uint32_t ball_count;
        uint32_t stars_remaining;
        uint8_t color;
        double distance;
        int32_t seed;
        uint32_t position;
    };

private:
    CLandingSimulation mSimulation;
    Key mRunning {};
    Key mShownKey {};
    bool mWorking = false;
    bool mRunningMoving = false; // balls were loose when the running prediction started
    bool mShown = false;
    bool mShownMoving = false;
    LandingPrediction mMark;
};
