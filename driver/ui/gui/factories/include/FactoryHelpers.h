// Small operations every factory shares: the label height rule and a
// command bound to an operation of a target.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CommandBinding;

// Lines (parts between "\n", an empty last part not counted, at least one) x 13 + 1.
int32_t labelHeight(const std::u16string& text);

// A binding whose command calls the operation on the target, held weakly.
template <class T>
std::shared_ptr<CommandBinding> makeTargetCommand(const std::shared_ptr<T>& target, std::function<void(T&)> operation);

std::shared_ptr<CommandBinding> makeTargetCommandOn(const std::shared_ptr<void>& target,
                                                    std::function<void(const std::shared_ptr<void>&)> operation);

template <class T>
std::shared_ptr<CommandBinding> makeTargetCommand(const std::shared_ptr<T>& target, std::function<void(T&)> operation) {
  return makeTargetCommandOn(target, [operation](const std::shared_ptr<void>& object) {
    if (operation) operation(*static_cast<T*>(object.get()));
  });
}
