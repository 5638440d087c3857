namespace strativa_platform { int placeholder = 0; }
