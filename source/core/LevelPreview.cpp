#include "LevelPreview.h"

#include <cmath>

namespace
{
typedef GameState::Ball Ball;

// A copied pointer into the source's storage, moved to the same record of the copy's; any other value
// (never one the game reads) becomes null.
Ball* Rebase(Ball* pointer, const GameState& source, GameState& copy)
{
    if (pointer < source.ball_storage || pointer >= source.ball_storage + 4096)
        return nullptr;
    return copy.ball_storage + (pointer - source.ball_storage);
}

bool InPlay(const GameState& state, const Ball* ball)
{
    return ball->index < state.ball_count && state.balls[ball->index] == ball;
}

// The view's distance eases toward its target for many seconds after a turn; a drop released a
// little further out still lands alike, so the prediction is renewed only past this much drift.
const double kDistanceDrift = 0.002;

// Balls falling or rolling faster than this (a bubble's width in four seconds) would meet the drop
// wherever they had got to by the time it came; slower ones, such as a bubble that jiggles in a notch
// for ever, hardly change it.
const double kBusySpeed2 = 0.01 * 0.01;

// The player aims while the level is in play, a bubble rests in the nozzle and nothing moves fast.
bool Aiming(const GameState& state)
{
    if (state.state != kLevelPlaying || !LandingDropReady(state))
        return false;
    for (unsigned int i = 0; state.moving_count > 0 && i < state.ball_count; i++)
    {
        const Ball* ball = state.balls[i];
        if (!ball->fixed
            && ball->velocity.x * ball->velocity.x + ball->velocity.y * ball->velocity.y >= kBusySpeed2)
            return false;
    }
    return true;
}

CLandingPreview::Key AimOf(const GameState& state)
{
    CLandingPreview::Key key {};
    key.angle = state.dropper_angle;
    key.ball_count = state.ball_count;
    key.stars_remaining = state.stars_remaining;
    key.color = state.dropper_queue[0].color;
    return key;
}

CLandingPreview::Key KeyOf(const GameState& state, const CRandom& random)
{
    CLandingPreview::Key key = AimOf(state);
    key.distance = state.dropper_distance;
    key.seed = random.mSeed;
    key.position = random.mPosition;
    return key;
}

bool SameAim(const CLandingPreview::Key& a, const CLandingPreview::Key& b)
{
    return a.angle == b.angle && a.ball_count == b.ball_count && a.stars_remaining == b.stars_remaining
        && a.color == b.color;
}

bool SameKey(const CLandingPreview::Key& a, const CLandingPreview::Key& b)
{
    return SameAim(a, b) && std::fabs(a.distance - b.distance) <= kDistanceDrift && a.seed == b.seed
        && a.position == b.position;
}
} // namespace

CLevelCopy::CLevelCopy()
    : mState(new GameState())
{
}

CLevelCopy::~CLevelCopy()
{
    GameLogicFreeState(*mState);
}

void CLevelCopy::CopyFrom(const GameState& source)
{
    GameState& copy = *mState;
    CKestrelCollisions* collisions = copy.collisions;
    GameState::PropagationScratch* scratch = copy.propagation_scratch;
    copy = source;

    // The display's pictures and sounds stay with the source.
    copy.bubble_bitmap = copy.star_bitmap = copy.background_bitmap = nullptr;
    copy.center_bitmap = copy.dispenser_bitmap = copy.numbers_bitmap = copy.symbols_bitmap = nullptr;
    copy.bubble_texture = copy.star_texture = copy.background_texture = nullptr;
    copy.center_texture = copy.dispenser_texture = copy.numbers_texture = copy.symbols_texture = nullptr;
    copy.bounce_sound = copy.fire_sound = copy.pop_sound = copy.star_sound = nullptr;

    for (unsigned int i = 0; i < 4096; i++)
    {
        copy.balls[i] = Rebase(source.balls[i], source, copy);
        Ball& ball = copy.ball_storage[i];
        for (unsigned int j = 0; j < 6; j++)
            ball.neighbors[j] = j < ball.neighbor_count ? Rebase(ball.neighbors[j], source, copy) : nullptr;
    }

    const CKestrelCollisions& from = *source.collisions;
    if (collisions == nullptr || collisions->GetTypeCount() != from.GetTypeCount()
        || collisions->GetCapacity() != from.GetCapacity())
    {
        delete collisions;
        collisions = nullptr;
        collisions = new CKestrelCollisions(from.GetTypeCount(), from.GetCapacity());
    }
    collisions->CopyFrom(from);
    for (unsigned int i = 0; i < from.GetObjectCount(); i++)
    {
        Ball* owner = static_cast<Ball*>(from.GetObjectPtr(i));
        if (Ball* mine = Rebase(owner, source, copy))
            collisions->SetObjectPtr(i, mine);
    }
    copy.collisions = collisions;

    copy.propagation_scratch = scratch;
    if (copy.propagation_scratch == nullptr)
        GameLogicNewPropagationScratch(copy);
}

bool LandingDropReady(const GameState& state)
{
    return (state.state == kLevelPlaying || state.state == kLevelTutorial) && state.dropper_count > 0
        && state.dropper_queue[0].position >= 0.99 && state.ball_count < 4096 && state.collisions != nullptr;
}

LandingPrediction PredictLanding(
    const GameState& state, const CRandom& random, double frameTime, unsigned maxFrames)
{
    std::unique_ptr<CLandingSimulation> simulation(new CLandingSimulation);
    simulation->Start(state, random, frameTime, maxFrames);
    simulation->Step(maxFrames);
    return simulation->Result();
}

void CLandingSimulation::Start(
    const GameState& state, const CRandom& random, double frameTime, unsigned maxFrames)
{
    mResult = LandingPrediction();
    mBall = nullptr;
    mDone = true;
    // A step shorter than the logic's least sub-step would not release the drop.
    if (!LandingDropReady(state) || !(frameTime > 1e-9) || maxFrames == 0)
        return;
    mCopy.CopyFrom(state);
    mRandom = random;
    mFrameTime = frameTime;
    mMaxFrames = maxFrames;
    GameState& copy = mCopy.State();
    copy.fire_requested = true;
    copy.mouse_motion = 0;
    copy.left_held = false;
    copy.right_held = false;
    // The drop takes the next free record of the pool.
    mBall = copy.balls[copy.ball_count];
    mDone = false;
}

bool CLandingSimulation::Step(unsigned frames)
{
    GameState& copy = mCopy.State();
    for (; !mDone && frames > 0; frames--)
    {
        const uint32_t groups = copy.groups_burst;
        GameLogicRunLogic(copy, mRandom, mFrameTime);
        mResult.frames++;
        const bool inPlay = InPlay(copy, mBall);
        if (inPlay && mBall->fixed)
            Finish(LandingPrediction::kSettles);
        else if (!inPlay)
        {
            // A group bursts as its last ball settles: that ball keeps the grid point and the stillness
            // it settled with, though the burst loosens every member before it goes. A bubble popped
            // in flight still moves.
            const bool settled = mBall->velocity.x == 0 && mBall->velocity.y == 0;
            Finish(copy.groups_burst != groups && settled ? LandingPrediction::kBursts
                                                          : LandingPrediction::kLost);
        }
        else if (copy.state >= kLevelEnded || mResult.frames >= mMaxFrames)
            Finish(LandingPrediction::kLost);
    }
    return mDone;
}

bool CLandingSimulation::Resting() const
{
    const GameState& copy = mCopy.State();
    return mDone && mBall != nullptr && copy.state < kLevelEnded && InPlay(copy, mBall) && mBall->landed
        && mBall->velocity.x * mBall->velocity.x + mBall->velocity.y * mBall->velocity.y < kBusySpeed2;
}

void CLandingSimulation::Finish(LandingPrediction::Outcome outcome)
{
    mResult.outcome = outcome;
    if (outcome != LandingPrediction::kLost)
        mResult.position = mBall->position;
    mDone = true;
}

void CLandingPreview::Advance(
    const GameState& state, const CRandom& random, double frameTime, unsigned frames)
{
    if (!Aiming(state))
    {
        mWorking = false;
        mShown = false;
        return;
    }
    // A frame too short to step in says nothing about the drop.
    if (!(frameTime > 1e-9))
        return;
    const Key key = KeyOf(state, random);
    // Only a new aim drops the running prediction: the view's distance eases and the generator is
    // drawn from for seconds after a drop, and a prediction given up at each such change would never
    // finish. One made a few frames ago is shown, and the next follows it.
    if (mWorking && !SameAim(mRunning, key))
        mWorking = false;
    // While balls move the board is another each frame: each prediction is followed by the next, and
    // the mark shows the latest.
    const bool current = mShown && SameKey(mShownKey, key) && !mShownMoving;
    if (!mWorking && !current)
    {
        mSimulation.Start(state, random, frameTime);
        mRunning = key;
        mRunningMoving = state.moving_count > 0;
        mWorking = true;
    }
    if (mWorking && mSimulation.Step(frames))
    {
        mMark = mSimulation.Result();
        // A drop that jiggles in a notch for ever never fixes, but it stays in that notch: that is
        // where it comes to rest for the player.
        if (mMark.outcome == LandingPrediction::kLost && mSimulation.Resting())
        {
            mMark.outcome = LandingPrediction::kSettles;
            mMark.position = mSimulation.BallPosition();
        }
        mShownKey = mRunning;
        mShownMoving = mRunningMoving;
        mShown = true;
        mWorking = false;
    }
}

const LandingPrediction* CLandingPreview::Mark(const GameState& state) const
{
    if (!mShown || !Aiming(state) || !SameAim(mShownKey, AimOf(state)))
        return nullptr;
    if (mMark.outcome != LandingPrediction::kSettles && mMark.outcome != LandingPrediction::kBursts)
        return nullptr;
    return &mMark;
}
