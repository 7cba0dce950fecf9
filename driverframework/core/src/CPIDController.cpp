#include "driverframework/CPIDController.h"

namespace zv {

namespace {

// How far below the set point an output that reached it is put.
constexpr double kOutputMarginBelowSetpoint = 0.01;

} // namespace

void CPIDController::SetSampleTime(double sampleTime)
{
    if (sampleTime <= 0.0 || sampleTime == m_T) {
        return;
    }
    m_T = sampleTime;
    updateCoefficients();
}

void CPIDController::SetControllerGain(double gain)
{
    if (gain == m_Kp) {
        return;
    }
    m_Kp = gain;
    updateCoefficients();
    clearHistory();
}

void CPIDController::SetIntegralTime(double integralTime)
{
    if (integralTime == 0.0 || integralTime == m_Ti) {
        return;
    }
    m_Ti = integralTime;
    updateCoefficients();
    clearHistory();
}

void CPIDController::SetDerivativeTime(double derivativeTime)
{
    if (derivativeTime == m_Td) {
        return;
    }
    m_Td = derivativeTime;
    updateCoefficients();
    clearHistory();
}

double CPIDController::Step(double measured)
{
    m_uPrevious = m_u;
    m_u = advance(measured, m_uPrevious);
    if (!(m_u < m_w)) {
        m_u = m_w - kOutputMarginBelowSetpoint;
    }
    return m_u;
}

double CPIDController::StepFrom(double measured, double previousOutput)
{
    m_u = advance(measured, previousOutput);
    return m_u;
}

void CPIDController::updateCoefficients()
{
    const double integral = m_T / (2.0 * m_Ti);
    m_q0 = m_Kp + integral + m_Td / m_T;
    m_q1 = integral - m_Kp - 2.0 * m_Td / m_T;
    m_q2 = m_Td / m_T;
}

void CPIDController::clearHistory()
{
    m_e0 = 0.0;
    m_e1 = 0.0;
    m_e2 = 0.0;
    m_u = 0.0;
    m_uPrevious = 0.0;
}

double CPIDController::advance(double measured, double previousOutput)
{
    const double e = m_w - measured;
    const double u = previousOutput + m_q0 * e + m_q1 * m_e0 + m_q2 * m_e1;
    m_e2 = m_e1;
    m_e1 = m_e0;
    m_e0 = e;
    return u;
}

} // namespace zv
