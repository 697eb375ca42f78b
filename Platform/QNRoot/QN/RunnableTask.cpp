/*
 * Adapts a std::function to the Runnable interface, moving it into a heap object that the returned
 * task owns and deletes with its last copy.
 */
#include <QN/RunnableTask.hpp>

#include <utility>

namespace QN {

namespace {

class FunctionRunnable final : public Runnable {
 public:
  explicit FunctionRunnable(std::function<void()> function) : function_(std::move(function)) {}
  void Run() override { function_(); }

 private:
  std::function<void()> function_;
};

}  // namespace

RunnableTask RunnableTask::FromFunction(std::function<void()> function) {
  return RunnableTask(new FunctionRunnable(std::move(function)));
}

}  // namespace QN
