// While the object lives, this thread meets the permission bits of files
// also when the tests run with rights that pass over them (as root): the
// capabilities that override them leave its effective set, and come back
// when the object goes.
//
//   std::filesystem::permissions("NBRBL.ANS", std::filesystem::perms::owner_read);
//   support::PermissionsApply rights;
//   ... opening NBRBL.ANS for writing now fails with "Permission denied"
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace support {

class PermissionsApply {
public:
    PermissionsApply() {
        saved_ = ::syscall(SYS_capget, &head_, caps_) == 0;
        if (!saved_) return;
        __user_cap_data_struct fewer[2] = {caps_[0], caps_[1]};
        fewer[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        ::syscall(SYS_capset, &head_, fewer);
    }
    ~PermissionsApply() {
        if (saved_) ::syscall(SYS_capset, &head_, caps_);
    }
    PermissionsApply(const PermissionsApply&) = delete;
    PermissionsApply& operator=(const PermissionsApply&) = delete;

private:
    __user_cap_header_struct head_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps_[2]{};
    bool saved_ = false;
};

}  // namespace support
