// placeholder so the library is never empty
namespace strativa_presort { int placeholder = 0; }
