// placeholder so the library is never empty
namespace strativa_variogram { int placeholder = 0; }
