// The resource ids of Pigmora.
#pragma once

#define IDS_TINTRA_CAPTION 103
#define IDS_CANNOT_LOAD_TINTRA 106
#define IDS_NOT_SUPPORTED 129
#define IDI_PIGMORA 107
#define IDI_PIGMORA_SMALL 108
