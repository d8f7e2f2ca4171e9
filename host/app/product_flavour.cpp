namespace nubo::app { extern const bool kAllowAutomation = false; }
