// placeholder so the library is never empty
namespace strativa_plot { int placeholder = 0; }
