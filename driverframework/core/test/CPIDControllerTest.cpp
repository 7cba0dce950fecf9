/*
 * Checks an incremental PID controller by stepping it with measured values and comparing the
 * outputs with hand-computed results or with a second controller given the same parameters. The
 * controller carries its last output and earlier errors from one Step to the next, so the order of
 * calls decides the results. Step keeps its output below the setpoint, which keeps the divisor in
 * factorOf above zero.
 */
#include "driverframework/CPIDController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zv::test {
namespace {

// The parameters of the "Fast" controller speed on a fresh controller.
CPIDController fastController()
{
    CPIDController controller;
    controller.SetSampleTime(0.05);
    controller.SetControllerGain(1.0);
    controller.SetIntegralTime(850.0);
    controller.SetDerivativeTime(0.0);
    controller.SetSetpoint(128.0);
    return controller;
}

// Turns an output into a multiplier: an output of 64 at setpoint 128 gives 128 / (128 - 64) = 2.
// The output must differ from the setpoint.
double factorOf(const CPIDController& controller, double output)
{
    return controller.GetSetpoint() / (controller.GetSetpoint() - output);
}

TEST(CPIDController, MeanAtTheSetpointGivesFactorOne)
{
    CPIDController controller = fastController();
    const double output = controller.Step(128.0);
    EXPECT_EQ(output, 0.0);
    EXPECT_EQ(factorOf(controller, output), 1.0);
}

TEST(CPIDController, HalfTheSetpointAboutDoubles)
{
    CPIDController controller = fastController();
    const double output = controller.Step(64.0);
    // The error is 128 - 64 = 64 and the history is empty, so the gain adds 64 and the integral
    // part 0.05 / (2 * 850) * 64.
    EXPECT_DOUBLE_EQ(output, 64.0 + 64.0 * 0.05 / 1700.0);
    EXPECT_DOUBLE_EQ(factorOf(controller, output), 128.0 / (64.0 - 64.0 * 0.05 / 1700.0));
}

TEST(CPIDController, OutputReachingTheSetpointIsKeptBelowIt)
{
    CPIDController controller = fastController();
    const double output = controller.Step(0.0);
    // Unlimited, the error of 128 would give slightly more than 128 and factorOf would turn
    // negative.
    EXPECT_EQ(output, 128.0 - 0.01);
    EXPECT_NEAR(factorOf(controller, output), 12800.0, 1e-6);
}

TEST(CPIDController, NotANumberOutputIsKeptBelowTheSetpoint)
{
    CPIDController controller = fastController();
    // NaN compares false with every number, so a plain test for output >= setpoint would let it
    // through.
    EXPECT_EQ(controller.Step(std::numeric_limits<double>::quiet_NaN()), 128.0 - 0.01);
}

TEST(CPIDController, IgnoredSettersKeepParametersAndHistory)
{
    CPIDController controlled = fastController();
    CPIDController reference = fastController();
    controlled.Step(64.0);
    reference.Step(64.0);

    // Zero and negative times are dropped, and setting the value already in place is no change.
    // Neither may clear the history, or the steps below would differ from the reference.
    controlled.SetIntegralTime(0.0);
    controlled.SetSampleTime(-1.0);
    controlled.SetSampleTime(0.0);
    controlled.SetControllerGain(1.0);
    controlled.SetDerivativeTime(0.0);
    controlled.SetSetpoint(128.0);

    EXPECT_EQ(controlled.GetIntegralTime(), 850.0);
    EXPECT_EQ(controlled.GetSampleTime(), 0.05);
    EXPECT_EQ(controlled.Step(100.0), reference.Step(100.0));
    EXPECT_EQ(controlled.Step(90.0), reference.Step(90.0));
}

TEST(CPIDController, NewSampleTimeKeepsTheHistory)
{
    CPIDController controller = fastController();
    controller.Step(64.0);
    const double before = controller.GetOutput();
    controller.SetSampleTime(0.1);
    EXPECT_EQ(controller.GetOutput(), before);
}

TEST(CPIDController, NewGainIntegralOrDerivativeTimeClearsTheHistory)
{
    using Setter = void (*)(CPIDController&);
    // The values differ from those of fastController, since equal ones would be ignored.
    const Setter setters[] = {
        [](CPIDController& c) { c.SetControllerGain(0.5); },
        [](CPIDController& c) { c.SetIntegralTime(3200.0); },
        [](CPIDController& c) { c.SetDerivativeTime(0.5); },
    };
    for (const Setter set : setters) {
        CPIDController controlled = fastController();
        CPIDController reference = fastController();
        controlled.Step(64.0);
        controlled.Step(32.0);
        set(controlled);
        set(reference);
        EXPECT_EQ(controlled.GetOutput(), 0.0);
        EXPECT_EQ(controlled.Step(100.0), reference.Step(100.0));
        EXPECT_EQ(controlled.Step(110.0), reference.Step(110.0));
    }
}

// u(k) = u(k-1) + Kp·(e(k) - e(k-1)) + T/(2·Ti)·(e(k) + e(k-1)) + Td/T·(e(k) - 2·e(k-1) + e(k-2)).
TEST(CPIDController, StepsFollowTheIncrementalForm)
{
    CPIDController controller;
    const double T = 0.05;
    const double Kp = 0.2;
    const double Ti = 2.0;
    const double Td = 0.1;
    controller.SetSampleTime(T);
    controller.SetControllerGain(Kp);
    controller.SetIntegralTime(Ti);
    controller.SetDerivativeTime(Td);
    controller.SetSetpoint(1000.0);

    // The errors are 100, 50, 10 and -20. The first output is 20 + 1.25 + 200 = 221.25, the second
    // -86.875: the setpoint of 1000 keeps the upper limit out of play, and negative outputs pass
    // unchanged.
    double u = 0.0;
    double e1 = 0.0;
    double e2 = 0.0;
    for (const double measured : {900.0, 950.0, 990.0, 1020.0}) {
        const double e = 1000.0 - measured;
        u += Kp * (e - e1) + T / (2.0 * Ti) * (e + e1) + Td / T * (e - 2.0 * e1 + e2);
        e2 = e1;
        e1 = e;
        EXPECT_NEAR(controller.Step(measured), u, 1e-9 * (1.0 + std::abs(u)));
    }
}

TEST(CPIDController, StepFromUsesTheGivenOutputWithoutTheLimit)
{
    CPIDController controller = fastController();
    // The result of about 138.004 lies above the setpoint, where Step would have stopped at
    // 127.99.
    EXPECT_DOUBLE_EQ(controller.StepFrom(0.0, 10.0), 10.0 + 128.0 * (1.0 + 0.05 / 1700.0));
}

} // namespace
} // namespace zv::test
