in __FILE__
