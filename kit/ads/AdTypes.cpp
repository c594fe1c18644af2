// Component types of the dynamic ads, and their process-wide state.
namespace Tavrel::Lumbrix {
void RegisterAdTypes() {}
void ResetAdState() {}
}  // namespace Tavrel::Lumbrix
