// The engine's SIMD kernels over a layer's lanes (see NILO_LAYER), shared by the learning step and
// the batch methods; internal to nilo_net. A "descent" is the negative gradient of the squared
// error ½ Σ (target − output)², the direction every method moves the weights in.
#pragma once

#include "Nilo.h"

// Factor on the derivative of the logistic function in every error term.
inline constexpr double Gain = 1.0;
// The constant input of every bias.
inline constexpr double BiasInput = -1.0;

// f'(sum) of the activation, from the neuron's sum and its output o = f(sum).
inline double Derivative(NILO_ACTIVATION activation, double sum, double o)
{
  switch (activation) {
  case NILO_ACTIVATION::Tanh:
    return 1.0 - o * o;
  case NILO_ACTIVATION::ReLU:
    return sum > 0.0 ? 1.0 : 0.0;
  case NILO_ACTIVATION::Linear:
    return 1.0;
  case NILO_ACTIVATION::Logistic:
    break;
  }
  return (Gain * o) * (1.0 - o);
}

// out[i] = 1 / (e^t + 1) for the NILO_LANES exponents t = exponents[i].
void LogisticOf(const double *exponents, double *out);

// For the neurons of `blocks` blocks with `inputs` inputs each:
//   sum[n] = Σk w[n][k] × x[k] (k in order) + bias[n] × BiasInput;  output[n] = f(sum[n])
// with f the activation. Padding lanes get values that nothing reads.
void ForwardLayer(const double *weights, int inputs, int blocks, const double *x,
                  const double *bias, double *sum, double *output, NILO_ACTIVATION activation);

// One layer's part of the on-line learning step, in one pass over its weights:
//   error[k] = Σj (delta[j] × w[j][k] + delta[j] × bias[j])   (only when error is given)
//   dw[j][k] = (learningRate × delta[j]) × x[k] + dw[j][k] × momentum;  w[j][k] += dw[j][k]
//   dbias[j] = (learningRate × delta[j]) × BiasInput + dbias[j] × momentum;  bias[j] += dbias[j]
// for a layer of `neurons` neurons in `blocks` blocks. The error terms read each weight and
// bias before it changes; they leave out the padding lanes, whose delta 0 keeps their weights 0.
void BackwardLayer(double *weights, double *deltaWeights, double *bias, double *deltaBias,
                   const double *delta, const double *x, int inputs, int blocks, int neurons,
                   double *error, double learningRate, double momentum);

// One layer's part of the descent of one row, in one pass over its weights:
//   descent[j][k] += delta[j] × x[k];  descentBias[j] += delta[j] × BiasInput
//   error[k] = Σj delta[j] × w[j][k]   (j in order; only when error is given)
// The error sums are those of back-propagation proper, without the on-line step's bias terms.
void DescentLayer(const double *weights, double *descent, double *descentBias, const double *delta,
                  const double *x, int inputs, int blocks, int neurons, double *error);
