/*
 * Picks the function that plans an action, either from the sessions that are open or from the
 * configured protocol kind.
 */
#include "channel/planning/protocol_planners.hpp"

#include "channel/aw/aw_planner.hpp"
#include "channel/hcrop/hcrop_planner.hpp"
#include "channel/onvif/onvif_planner.hpp"
#include "channel/visca/visca_planner.hpp"

namespace tavrin::channel {

ActionPlanner planner_of_links(const StepLinks& links) {
  // The order decides ties: a camcorder session wins over ONVIF, and ONVIF over AW, whatever else
  // is open.
  if (links.hcrop) return plan_hcrop_action;
  if (links.onvif) return plan_onvif_action;
  if (links.aw) return plan_aw_action;
  return plan_visca_action;
}

ActionPlanner planner_of_kind(desk::ProtocolKind kind) {
  switch (kind) {
    case desk::ProtocolKind::PanasonicHcRop:
      return plan_hcrop_action;
    case desk::ProtocolKind::Onvif:
      return plan_onvif_action;
    case desk::ProtocolKind::PanasonicAW:
      return plan_aw_action;
    // Generic VISCA, Kato Vision and both Obsbot kinds share the VISCA planner.
    default:
      return plan_visca_action;
  }
}

}  // namespace tavrin::channel
