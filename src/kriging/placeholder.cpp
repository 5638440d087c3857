// placeholder so the library is never empty
namespace strativa_kriging { int placeholder = 0; }
