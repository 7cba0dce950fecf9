#pragma once

namespace zv {

// Discrete PID controller in incremental (velocity) form with trapezoidal integration:
// u(k) = u(k-1) + q0·e(k) + q1·e(k-1) + q2·e(k-2), e = set point - measured value, with
// q0 = Kp + T/(2·Ti) + Td/T, q1 = T/(2·Ti) - Kp - 2·Td/T, q2 = Td/T.
// The history (errors and outputs) is cleared only when Kp, Ti or Td take a new value. Not thread safe.
class CPIDController
{
public:
    CPIDController() = default;
    ~CPIDController() = default;

    // Ignored for T <= 0 or the current value; keeps the history.
    void SetSampleTime(double sampleTime);
    // Ignored for the current value.
    void SetControllerGain(double gain);
    // Ignored for 0 and the current value.
    void SetIntegralTime(double integralTime);
    // Ignored for the current value.
    void SetDerivativeTime(double derivativeTime);
    // Keeps the history.
    void SetSetpoint(double setpoint) { m_w = setpoint; }

    // One controller step for the measured value. The output stays below the set point: an output not less than
    // it (or not a number) becomes set point - 0.01.
    double Step(double measured);
    // The step with previousOutput in place of the last output and without the limit to the set point.
    double StepFrom(double measured, double previousOutput);

    double GetSampleTime() const { return m_T; }
    double GetControllerGain() const { return m_Kp; }
    double GetIntegralTime() const { return m_Ti; }
    double GetDerivativeTime() const { return m_Td; }
    double GetSetpoint() const { return m_w; }
    double GetOutput() const { return m_u; }

private:
    void updateCoefficients();
    void clearHistory();
    // The difference equation on the errors before this step; shifts the error history.
    double advance(double measured, double previousOutput);

    double m_e0 = 0.0;
    double m_e1 = 0.0;
    double m_e2 = 0.0;
    double m_u = 0.0;
    double m_uPrevious = 0.0;
    double m_q0 = 0.0;
    double m_q1 = 0.0;
    double m_q2 = 0.0;
    double m_T = 1.0;
    double m_Kp = 0.0;
    double m_Ti = 100.0;
    double m_Td = 0.0;
    double m_w = 0.0;
};

} // namespace zv
