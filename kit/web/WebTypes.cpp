// Component types of the in-app web view, and their process-wide state.
namespace Tavrel::Lumbrix {
void RegisterWebTypes() {}
void ResetWebState() {}
}  // namespace Tavrel::Lumbrix
