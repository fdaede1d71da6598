"""Per-row int8 weights: which entries are int8, how they round, and
weight-rounding in the training loop (quantisation-aware fine-tuning).

A row is everything that shares the first index: one output channel of a
convolution ([out, in, width]) or one output of a linear layer. Its scale is
the row's largest magnitude over 127, so the row's largest weight maps to
±127 exactly.
"""
import torch
from torch import nn
from torch.nn.utils import parametrize


def is_int8_entry(name, tensor):
    """Matrices the library runs on int8 kernels; tables, norms and biases stay float."""
    if tensor.dim() < 2:
        return False
    if name.startswith("encoder.") or name.startswith("token_trunk.position") \
            or name == "token_trunk.summary":
        return False
    return True


def row_scales(weight):
    rows = weight.reshape(weight.shape[0], -1)
    largest = rows.abs().amax(dim=1)
    return torch.where(largest > 0, largest / 127.0, torch.ones_like(largest))


def quantise_rows(weight):
    """(int8 values with the weight's shape, float32 scale per row)."""
    weight = weight.detach().to(torch.float32)
    scales = row_scales(weight).to(torch.float32)
    shape = [weight.shape[0]] + [1] * (weight.dim() - 1)
    values = torch.round(weight / scales.view(shape)).clamp(-127, 127).to(torch.int8)
    return values, scales


def dequantise_rows(values, scales):
    shape = [values.shape[0]] + [1] * (values.dim() - 1)
    return values.to(torch.float32) * scales.view(shape)


class RoundToInt8Rows(nn.Module):
    """Forward: the int8-rounded weight; backward: straight through."""

    def forward(self, weight):
        if not _rounding["weights"]:
            return weight
        scales = row_scales(weight.detach())
        shape = [weight.shape[0]] + [1] * (weight.dim() - 1)
        rounded = torch.round(weight / scales.view(shape)).clamp(-127, 127) * scales.view(shape)
        return weight + (rounded - weight).detach()


def int8_parameters(model):
    """(module, attribute, full name) of every parameter exported as int8."""
    out = []
    for module_name, module in model.named_modules():
        for attribute, parameter in list(module.named_parameters(recurse=False)):
            name = (module_name + "." if module_name else "") + attribute
            if is_int8_entry(name, parameter):
                out.append((module, attribute, name))
    return out


def attach_weight_rounding(model):
    for module, attribute, _ in int8_parameters(model):
        parametrize.register_parametrization(module, attribute, RoundToInt8Rows())


def plain_state(model):
    """The state dict under the artifact's names, with the unrounded weights."""
    state = {}
    for key, value in model.state_dict().items():
        if ".parametrizations." in key:
            if not key.endswith(".original"):
                continue
            key = key.replace(".parametrizations.", ".").replace(".original", "")
        state[key] = value.detach().clone()
    return state


# Whether the attached weight rounding and activation hooks round; training
# with --consistency runs each batch through the float and the rounded model.
_rounding = {"on": True, "weights": True}


def set_activation_rounding(enabled):
    """Turns the attached activation rounding on or off; returns the previous state."""
    previous = _rounding["on"]
    _rounding["on"] = bool(enabled)
    return previous


def set_rounding(enabled):
    """Turns the attached weight and activation rounding on or off together."""
    _rounding["on"] = bool(enabled)
    _rounding["weights"] = bool(enabled)


def round_activations(x, reduce_dims):
    """x rounded the way the library rounds a kernel's input: one scale per
    slice (largest magnitude over the reduced dims / 127), symmetric, straight
    through in the backward pass."""
    if not _rounding["on"]:
        return x
    largest = x.detach().abs().amax(dim=reduce_dims, keepdim=True)
    scales = torch.where(largest > 0, largest / 127.0, torch.ones_like(largest))
    rounded = torch.round(x / scales).clamp(-127, 127) * scales
    return x + (rounded - x).detach()


def _round_rows(module, inputs):
    return (round_activations(inputs[0], (-1,)),) + tuple(inputs[1:])


def _round_whole_name(module, inputs):
    # A convolution reads one name's whole [channels, bags] input under one scale.
    return (round_activations(inputs[0], (1, 2)),) + tuple(inputs[1:])


def _round_attention_inputs(module, inputs):
    return tuple(round_activations(x, (-1,)) if torch.is_tensor(x) else x for x in inputs)


def attach_activation_rounding(model):
    """Rounds the inputs of every int8 kernel as the library does: matrix inputs
    per row, convolution inputs per name. The attention's output projection
    runs inside PyTorch's attention function and keeps float inputs here."""
    for module in model.modules():
        if isinstance(module, nn.MultiheadAttention):
            module.register_forward_pre_hook(_round_attention_inputs)
        elif isinstance(module, nn.Conv1d):
            module.register_forward_pre_hook(_round_whole_name)
        elif isinstance(module, nn.Linear):
            module.register_forward_pre_hook(_round_rows)
