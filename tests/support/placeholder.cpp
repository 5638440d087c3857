namespace strativa_test_support { int placeholder = 0; }
