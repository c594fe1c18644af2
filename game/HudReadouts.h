#pragma once
// Readouts of the play screen beside its standard widgets: the seconds left on the time bar, and
// the job's pay beside the damage so far, so a player sees when the damage would eat the pay.

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Text.h"

class LevelController;
class TimeBarController;

// Shows the timer's remaining time as m:ss, rounded up (the clock reads 0:00 only once it is out).
class TimeLeftLabel : public host::Component {
  HOST_COMPONENT(TimeLeftLabel)
 public:
  static void Describe(host::TypeBuilder<TimeLeftLabel>& t);

  host::Ref<TimeBarController> timer;  // scene
  host::Ref<host::Text> label;         // scene; the Text on the same object when none

  static std::string Format(float secondsLeft);

  void Start() override;
  void Update() override;
};

// Shows "Job pays $N": the loaded level's hours at the current rank's wage, as the win pays it.
// The line turns to warnColor once the damage so far reaches the pay.
class JobPayLabel : public host::Component {
  HOST_COMPONENT(JobPayLabel)
 public:
  static void Describe(host::TypeBuilder<JobPayLabel>& t);

  host::Ref<LevelController> levelController;  // scene
  host::Ref<host::Text> label;                  // scene; the Text on the same object when none
  host::Color okColor{1.0f, 1.0f, 1.0f, 1.0f};
  host::Color warnColor{0.84f, 0.27f, 0.25f, 1.0f};

  void Start() override;
  void Update() override;

 private:
  std::int32_t shownPay_ = -1;  // the pay the label shows
};
